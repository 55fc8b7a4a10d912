// The application window on a window implementation that records what reaches the screen:
// status lines shown while a project loads, the held-button set, view switching and the
// message box of a project opened without audio.
#include "Views/AppWindow.h"
#include "GridWindow.h"
#include "Model/Persistency/PersistencyService.h"
#include "Platform/Posix/UnixFileSystem.h"
#include "System/FileSystem/Path.h"
#include "UI/I_GUIWindowImp.h"
#include "UI/MessageBox.h"
#include "Views/NullView.h"
#include "Views/SelectProjectDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Keeps the characters drawn on the screen and, at each presentation, the screen's row 12
// (where status lines go) and the number of cells drawn since the last one.
class RecordingImp : public I_GUIWindowImp {
public:
  RecordingImp() : screen(kGridRows, std::string(kGridColumns, ' ')) {}
  void FillBackground(RGBColor) override {}
  void SelectColor(RGBColor) override {}
  void EraseRect(ScreenRect) override {}
  void PutString(const char*, ScreenPoint, const TextStyle&) override {}
  void PutChar(char c, ScreenPoint point, const TextStyle&) override {
    screen[static_cast<size_t>(point.y / 8)][static_cast<size_t>(point.x / 8)] = c;
    drawn++;
  }
  ScreenRect GetScreenRect() override { return ScreenRect{0, 0, 320, 240}; }
  void RequestRepaint() override { repaints++; }
  void LockSurface() override {}
  void UnlockSurface() override {}
  void Present() override {
    statusRows.push_back(screen[12]);
    cellsDrawn.push_back(drawn);
    drawn = 0;
  }
  void PostEvent(const WindowEvent&) override {}
  void FillRect(ScreenRect) override {}

  std::vector<std::string> screen;
  std::vector<std::string> statusRows;
  std::vector<int> cellsDrawn;
  int drawn = 0;
  int repaints = 0;
};

std::string Centred(const std::string& text) {
  const size_t left = (kGridColumns - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(kGridColumns - left - text.size(), ' ');
}

class AppWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (FileSystem::GetInstance() == nullptr) {
      FileSystem::Install(new UnixFileSystem());
    }
    PersistencyService::GetInstance();
    char pattern[] = "/tmp/velmora-window-XXXXXX";
    root_ = mkdtemp(pattern);
    mkdir((root_ + "/mofu_Status").c_str(), 0755);
    Path::SetAlias("root", root_.c_str());
    imp_ = new RecordingImp();
    window_ = std::make_unique<AppWindow>(imp_);
  }
  void TearDown() override {
    window_.reset();
    const int removed = std::system(("rm -rf '" + root_ + "'").c_str());
    (void)removed;
  }
  void Key(int type, int button) {
    WindowEvent event;
    event.type = type;
    event.button = button;
    window_->DispatchEvent(event);
  }
  std::string root_;
  RecordingImp* imp_ = nullptr;
  std::unique_ptr<AppWindow> window_;
};

} // namespace

TEST_F(AppWindowTest, TheWindowOpensOnTheEmptyScreenWithTheSelection) {
  EXPECT_EQ(window_->GetCurrentView(), window_->GetNullView());
  auto* dialog = dynamic_cast<SelectProjectDialog*>(window_->GetNullView()->GetModalView());
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->GetEntries().size(), 2u);
  EXPECT_EQ(dialog->GetEntries()[1].GetName(), "mofu_Status");
  window_->Paint();
  EXPECT_EQ(imp_->screen[28], Centred(NullView::Banner()));
  EXPECT_EQ(imp_->screen[4].substr(0, 13), "      Status ");
}

TEST_F(AppWindowTest, StatusLinesReachTheScreenWhileTheProjectLoads) {
  imp_->statusRows.clear();
  window_->LoadProject(Path(root_ + "/mofu_Status"));
  // The project's own line, presented at once, in the middle of the load.
  std::vector<std::string> rows = imp_->statusRows;
  EXPECT_NE(std::find(rows.begin(), rows.end(), Centred("About to load project")), rows.end());
  EXPECT_EQ(window_->GetStatusText(), "About to load project");
  ASSERT_NE(window_->GetProject(), nullptr);

  // No audio output here: the project opens with the message that says so.
  View* view = window_->GetCurrentView();
  ASSERT_NE(view, window_->GetNullView());
  auto* box = dynamic_cast<MessageBox*>(view->GetModalView());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetLines(), std::vector<std::string>{"Failed to initialize audio"});
  window_->Paint();
  EXPECT_EQ(imp_->screen[0].substr(0, 19), "Song - mofu_Status ");
  EXPECT_EQ(imp_->screen[9], Centred("Failed to initialize audio"));

  // A closes the box; R+UP leads to the project view, where the tempo is changed and "Load
  // Song", which asks because of that change, answered "Yes" brings the selection back.
  Key(KEY_PRESSED, KEY_A);
  Key(KEY_RELEASED, KEY_A);
  EXPECT_FALSE(view->HasModalView());
  Key(KEY_PRESSED, KEY_RSHOULDER);
  Key(KEY_PRESSED, KEY_UP);
  Key(KEY_RELEASED, KEY_UP);
  Key(KEY_RELEASED, KEY_RSHOULDER);
  EXPECT_NE(window_->GetCurrentView(), view);
  Key(KEY_PRESSED, KEY_A);
  Key(KEY_PRESSED, KEY_RIGHT);
  Key(KEY_RELEASED, KEY_RIGHT);
  Key(KEY_RELEASED, KEY_A);
  for (int i = 0; i < 5; i++) {
    Key(KEY_PRESSED, KEY_DOWN);
    Key(KEY_RELEASED, KEY_DOWN);
  }
  Key(KEY_PRESSED, KEY_A);
  Key(KEY_RELEASED, KEY_A);
  EXPECT_NE(window_->GetProject(), nullptr) << "asked first";
  Key(KEY_PRESSED, KEY_LEFT);
  Key(KEY_RELEASED, KEY_LEFT);
  Key(KEY_PRESSED, KEY_A);
  EXPECT_EQ(window_->GetProject(), nullptr);
  EXPECT_EQ(window_->GetCurrentView(), window_->GetNullView());
  EXPECT_NE(dynamic_cast<SelectProjectDialog*>(window_->GetNullView()->GetModalView()), nullptr);
}

TEST_F(AppWindowTest, ViewsGetTheWholeHeldSet) {
  Key(KEY_PRESSED, KEY_RSHOULDER);
  Key(KEY_PRESSED, KEY_RIGHT);
  EXPECT_EQ(window_->GetHeldButtons(), BUTTON_R | BUTTON_RIGHT);
  Key(KEY_RELEASED, KEY_RSHOULDER);
  EXPECT_EQ(window_->GetHeldButtons(), BUTTON_RIGHT);
  // A second release, or the release of a button never pressed, leaves nothing held.
  Key(KEY_RELEASED, KEY_RIGHT);
  Key(KEY_RELEASED, KEY_RIGHT);
  Key(KEY_RELEASED, KEY_B);
  EXPECT_EQ(window_->GetHeldButtons(), 0);
}

TEST_F(AppWindowTest, SwitchingToTheCurrentViewStillRedrawsEverything) {
  window_->LoadProject(Path(root_ + "/mofu_Status"));
  Key(KEY_PRESSED, KEY_A); // the audio message goes
  Key(KEY_RELEASED, KEY_A);
  window_->Paint();
  window_->Paint();
  ASSERT_EQ(imp_->cellsDrawn.back(), 0);
  View* view = window_->GetCurrentView();
  int32_t type = VIEW_SONG;
  ViewMessage message{VM_SWITCH_VIEW, &type};
  window_->Update(*view, &message);
  window_->Paint();
  EXPECT_EQ(window_->GetCurrentView(), view);
  EXPECT_TRUE(view->IsVisible());
  // Every cell the song view writes, drawn again on the blanked screen: the title, the view
  // map, 22 rows of a label and eight empty cells, the status column's clip mark, buffer
  // level and blank play time, and the note display's blanks.
  EXPECT_EQ(imp_->cellsDrawn.back(), 18 + 12 + 22 * (2 + 8 * 2) + 4 + 4 + 5 + 8 * 3 * 2);
  window_->CloseProject();
}
