#include "Views/OpenProjectView.h"

#include "Foundation/FourCC.h"
#include "UI/Fields/UIActionField.h"

namespace {

constexpr uint32_t kClose = FourCC("CLOS");
constexpr uint32_t kExit = FourCC("EXIT");

} // namespace

OpenProjectView::OpenProjectView(I_ViewWindow& window, ViewContext* viewContext,
                                 const std::string& name)
    : FieldView(window, viewContext), title_("Project " + name) {
  const ScreenPoint anchor = GetAnchor();
  auto* close = new UIActionField("Close Project", kClose, {anchor.x, anchor.y});
  auto* exit = new UIActionField("Exit", kExit, {anchor.x, anchor.y + 2});
  close->AddObserver(*this);
  exit->AddObserver(*this);
  Insert(close);
  Insert(exit);
}

void OpenProjectView::DrawView() {
  ClearScreen();
  SetColor(COLOR_FOREGROUND);
  DrawString(0, 0, title_.c_str(), TextStyle{});
  DrawFields();
}

void OpenProjectView::ProcessButtonMask(ButtonMask mask, bool pressed) {
  if (pressed) {
    FieldView::ProcessButtonMask(mask, pressed);
  }
}

void OpenProjectView::Update(Observable&, void* data) {
  const uint32_t action = *static_cast<const uint32_t*>(data);
  SendMessage(action == kClose ? VM_CLOSE_PROJECT : VM_QUIT);
}
