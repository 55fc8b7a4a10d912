/*
 * Offers three action fields and turns their notices into a save or a message to the window.
 * Presses with R stay in ProcessButtonMask, the others go to FieldView; a triggered field then
 * reports to Update, which tells the actions apart by their codes.
 */
#include "Views/OpenProjectView.h"

#include "Foundation/FourCC.h"
#include "Model/Persistency/PersistencyService.h"
#include "UI/Fields/UIActionField.h"
#include "UI/MessageBox.h"

#include <memory>

namespace {

constexpr uint32_t kClose = FourCC("CLOS");
constexpr uint32_t kSave = FourCC("SAVE");
constexpr uint32_t kExit = FourCC("EXIT");

} // namespace

OpenProjectView::OpenProjectView(I_ViewWindow& window, ViewContext* viewContext,
                                 const std::string& name)
    : FieldView(window, viewContext), title_("Project " + name) {
  const ScreenPoint anchor = GetAnchor();
  auto* close = new UIActionField("Close Project", kClose, {anchor.x, anchor.y});
  auto* save = new UIActionField("Save Song", kSave, {anchor.x, anchor.y + 1});
  auto* exit = new UIActionField("Exit", kExit, {anchor.x, anchor.y + 2});
  for (UIActionField* field : {close, save, exit}) {
    // Without the observer a field would be drawn but its action would not reach Update.
    field->AddObserver(*this);
    Insert(field);
  }
}

void OpenProjectView::DrawView() {
  ClearScreen();
  SetColor(COLOR_FOREGROUND);
  DrawString(0, 0, title_.c_str(), TextStyle{});
  DrawFields();
  DrawMap();
}

void OpenProjectView::ProcessButtonMask(ButtonMask mask, bool pressed) {
  if (!pressed) {
    return;
  }
  if ((mask & BUTTON_R) != 0) {
    if ((mask & BUTTON_DOWN) != 0) {
      SwitchView(VIEW_SONG);
    }
    return;
  }
  FieldView::ProcessButtonMask(mask, pressed);
}

void OpenProjectView::Update(Observable&, void* data) {
  // The data has to point to the action code of the field as a 32-bit number.
  const uint32_t action = *static_cast<const uint32_t*>(data);
  if (action == kSave) {
    Result saved = PersistencyService::GetInstance()->Save();
    if (saved.Failed()) {
      DoModal(std::make_unique<MessageBox>(*this, saved.GetDescription().c_str(), MBBF_OK));
    }
    return;
  }
  // Whatever is neither save nor close quits, so a further action needs its own branch before this
  // line.
  SendMessage(action == kClose ? VM_CLOSE_PROJECT : VM_QUIT);
}
