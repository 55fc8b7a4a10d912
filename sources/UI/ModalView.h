// A dialog over a view: it draws inside a frame in the middle of the screen without blanking
// the rest, and ends with a return code that the view under it hands to the dialog's
// completion handler (View::DoModal). Its ClearRect and DrawString work in the dialog's own
// cells, from the origin that SetWindow computes. Main thread.
#pragma once

#include "UI/View.h"

class ModalView : public View {
public:
  static constexpr int kMaxWidth = 36;
  static constexpr int kMaxHeight = 26;

  // Draws into the window of the view it is opened over, with its view context.
  explicit ModalView(View& parent);

  void ClearRect(int x, int y, int width, int height) override;
  void DrawString(int x, int y, const char* text, const TextStyle& style) override;

  // Ends the dialog at the end of the button event being handled.
  void EndModal(int returnCode);
  int GetReturnCode() const { return returnCode_; }
  bool IsFinished() const { return finished_; }
  // The screen cell of the dialog's (0, 0).
  ScreenPoint GetOrigin() const { return origin_; }

protected:
  // Places a width x height dialog (at most 36 x 26) at column 20 - width / 2 and row
  // max(2, 10 - height / 2), blanks it with a margin of one cell, and draws the frame of
  // inverted blanks in colour 3 one blank cell away from the content on every side.
  void SetWindow(int width, int height);

private:
  bool finished_ = false;
  int returnCode_ = 0;
  ScreenPoint origin_;
};
