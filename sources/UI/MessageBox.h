// A message with up to four buttons, chosen by flags: "Ok" (1, returns 0), "Yes" (2, returns
// 1), "Cancel" (4, returns 2), "No" (8, returns 3), shown in that order with the selection on
// the last one. LEFT and RIGHT move the selection (wrapping), A ends the box with the selected
// button's code. The box reads the held set on presses and releases alike.
//
// A text longer than the widest dialog (36 cells) is wrapped onto more lines, at blanks where
// it has them; a line break in the text starts a new line. A one-line text gives the box of
// three rows: text, blank, buttons. Main thread.
#pragma once

#include "UI/ModalView.h"

#include <string>
#include <vector>

enum MessageBoxButton { MBBF_OK = 1, MBBF_YES = 2, MBBF_CANCEL = 4, MBBF_NO = 8 };
enum MessageBoxReturn { MBL_OK = 0, MBL_YES = 1, MBL_CANCEL = 2, MBL_NO = 3 };

class MessageBox : public ModalView {
public:
  MessageBox(View& parent, const char* text, int buttonFlags = MBBF_OK);

  void DrawView() override;
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;

  const std::vector<std::string>& GetLines() const { return lines_; }
  int GetButtonCount() const { return static_cast<int>(buttons_.size()); }
  int GetSelected() const { return selected_; }

  // The text as lines of at most width characters.
  static std::vector<std::string> Wrap(const std::string& text, int width);

private:
  struct Button {
    const char* label;
    int returnCode;
  };

  std::vector<std::string> lines_;
  std::vector<Button> buttons_;
  int selected_ = 0;
};
