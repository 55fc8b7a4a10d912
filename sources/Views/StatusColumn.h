// The status column of the song and mixer views, at column 35 from the first content row:
// "clip" while the output clips (else "----"), the buffer level in percent, the battery
// level when the system knows it (blinking in colour 2 below 90), and the play time as
// minutes and seconds, or blanks in its place.
// Main thread, drawing under the grid's mutex.
#pragma once

class View;

class StatusColumn {
public:
  static constexpr int kColumn = 35;

  // Draws into the view; a low battery blinks once per call. Without the time its row is
  // blanked.
  void Draw(View& view, int bufferLevel, bool showTime);

private:
  bool blink_ = false;
};
