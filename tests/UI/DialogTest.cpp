// Dialog placement and frame, and the message box: its layout, buttons and return codes.
#include "GridWindow.h"
#include "UI/MessageBox.h"

#include <gtest/gtest.h>

namespace {

class Backdrop : public View {
public:
  explicit Backdrop(I_ViewWindow& window) : View(window, nullptr) {}
  void DrawView() override {
    SetColor(COLOR_GREEN);
    for (int y = 0; y < kGridRows; y++) {
      DrawString(0, y, std::string(kGridColumns, 'v').c_str(), TextStyle{});
    }
  }
};

class MessageBoxTest : public ::testing::Test {
protected:
  MessageBox* Open(const char* text, int flags) {
    auto box = std::make_unique<MessageBox>(backdrop, text, flags);
    MessageBox* shown = box.get();
    backdrop.DoModal(std::move(box), [this](View&, ModalView& d) { code = d.GetReturnCode(); });
    backdrop.Redraw();
    return shown;
  }
  GridWindow window;
  Backdrop backdrop{window};
  int code = -1;
};

} // namespace

TEST_F(MessageBoxTest, AOneLineBoxSitsInItsFrameOverTheView) {
  Open("Hello", MBBF_OK);
  // Width max(6 + 1, 5) = 7 and height 3 at column 17, row 9; the frame two cells out.
  const char* text[] = {
      "           ", "           ", "   Hello   ", "           ",
      "    Ok     ", "           ", "           ",
  };
  const char* colors[] = {
      "ddddddddddd", "d000000000d", "d001111100d", "d000000000d",
      "d000bb0000d", "d000000000d", "ddddddddddd",
  };
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(window.Text(15, 7 + i, 11), text[i]) << "row " << 7 + i;
    EXPECT_EQ(window.Colors(15, 7 + i, 11), colors[i]) << "row " << 7 + i;
  }
  // The view around the frame is left as it was.
  EXPECT_EQ(window.Text(14, 10, 1) + window.Text(26, 10, 1), "vv");
  EXPECT_EQ(window.Row(6), std::string(40, 'v'));
  EXPECT_EQ(window.Row(14), std::string(40, 'v'));
}

TEST_F(MessageBoxTest, YesNoStartsOnNoAndTheSelectionWraps) {
  MessageBox* box = Open("Quit and lose faith ?", MBBF_YES | MBBF_NO);
  EXPECT_EQ(box->GetSelected(), 1);
  // Width 21 at column 10: buttons centred at 7 and 14.
  EXPECT_EQ(window.Text(10, 11, 21), "      Yes    No      ");
  EXPECT_EQ(window.Colors(10, 11, 21), "0000001110000bb000000");
  backdrop.ProcessButton(BUTTON_RIGHT, true);
  EXPECT_EQ(box->GetSelected(), 0);
  backdrop.ProcessButton(BUTTON_RIGHT, true);
  backdrop.ProcessButton(BUTTON_LEFT, true);
  EXPECT_EQ(box->GetSelected(), 0);
  backdrop.Redraw();
  EXPECT_EQ(window.Colors(10, 11, 21), "000000bbb000011000000");
  backdrop.ProcessButton(BUTTON_LEFT, true);
  backdrop.ProcessButton(BUTTON_A, true);
  EXPECT_EQ(code, MBL_NO);
}

TEST_F(MessageBoxTest, FourButtonsInTheirOrderEachWithItsCode) {
  struct Case {
    int moves;
    int code;
  };
  // Starting on the last ("No") and moving right wraps to "Ok", "Yes", "Cancel".
  for (Case c : {Case{0, MBL_NO}, Case{1, MBL_OK}, Case{2, MBL_YES}, Case{3, MBL_CANCEL}}) {
    code = -1;
    MessageBox* box = Open("Pick", MBBF_OK | MBBF_YES | MBBF_CANCEL | MBBF_NO);
    EXPECT_EQ(box->GetButtonCount(), 4);
    for (int i = 0; i < c.moves; i++) {
      backdrop.ProcessButton(BUTTON_RIGHT, true);
    }
    backdrop.ProcessButton(BUTTON_A, true);
    EXPECT_EQ(code, c.code) << c.moves << " moves";
  }
  // Width 25 at column 8: labels centred at 5, 10, 15 and 20, so "Yes" and "Cancel" touch.
  Open("Pick", MBBF_OK | MBBF_YES | MBBF_CANCEL | MBBF_NO);
  EXPECT_EQ(window.Text(8, 11, 25), "    Ok   YesCancel No    ");
}

TEST_F(MessageBoxTest, TheBoxReadsTheHeldSetOnReleasesToo) {
  Open("Failed to initialize audio", MBBF_OK);
  // A still held when another button is released ends the box.
  backdrop.ProcessButton(BUTTON_A, false);
  EXPECT_EQ(code, MBL_OK);
  EXPECT_FALSE(backdrop.HasModalView());
}

TEST_F(MessageBoxTest, LongTextsWrapWithinTheWidestDialog) {
  const std::string path = "/media/card/music/a-very-long-folder-name-indeed/mofu_Tune";
  std::vector<std::string> lines =
      MessageBox::Wrap("Project folder not found: " + path, ModalView::kMaxWidth);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Project folder not found:");
  EXPECT_EQ(lines[1], "/media/card/music/a-very-long-folder");
  EXPECT_EQ(lines[2], "-name-indeed/mofu_Tune");
  EXPECT_EQ(MessageBox::Wrap("one\ntwo  three", 36),
            (std::vector<std::string>{"one", "two three"}));
  EXPECT_EQ(MessageBox::Wrap("", 36), std::vector<std::string>{""});

  Open(("Project folder not found: " + path).c_str(), MBBF_OK);
  // Three lines and the buttons: height 5 at row 8, width 36 at column 2.
  EXPECT_EQ(window.Text(2, 8, 36), "     Project folder not found:      ");
  EXPECT_EQ(window.Text(2, 9, 36), "/media/card/music/a-very-long-folder");
  EXPECT_EQ(window.Text(2, 10, 36),
            std::string(7, ' ') + "-name-indeed/mofu_Tune" + std::string(7, ' '));
  EXPECT_EQ(window.Text(2, 12, 36), std::string(17, ' ') + "Ok" + std::string(17, ' '));
  EXPECT_EQ(window.Row(6), std::string(40, ' '));
  EXPECT_EQ(window.Colors(0, 6, 40), std::string(40, 'd'));
}
