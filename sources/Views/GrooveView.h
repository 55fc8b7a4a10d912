// The groove editor: the 16 steps of the view context's current groove (0-31), each the
// number of ticks it lasts (1-15) or empty, which ends the groove. A with a direction steps
// the value under the cursor, A alone fills an empty step with 1, B+A empties it; B with a
// direction moves to another groove. A ">" beside the steps marks where the song cursor's
// channel stands in the groove shown. Reached from the phrase view with R+UP; R+DOWN goes
// back. Main thread: keys under the mixing lock, drawing under the grid's mutex.
#pragma once

#include "UI/View.h"

class GrooveView : public View {
public:
  static constexpr int kStepColumn = 10;
  static constexpr int kLabelColumn = 7;
  static constexpr int kMarkerColumn = 9;

  GrooveView(I_ViewWindow& window, ViewContext* viewContext);

  void DrawView() override;
  void OnPlayerUpdate(PlayerEvent event, unsigned int tickCount) override;
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;

  int GetCursor() const { return cursor_; }
  // The cursor's step, kept with each undo step.
  void GetCursor(ViewCursor& cursor) const override { cursor.values[0] = cursor_; }
  void SetCursor(const ViewCursor& cursor) override;

private:
  // The ">" at the step where the song cursor's channel stands, when it follows the groove
  // shown; the one drawn before is erased first.
  void DrawMarker();
  void DrawChannelNotes();
  unsigned char* Steps();
  // One step of the value under the cursor: -1 or +1.
  void StepValue(int direction);

  int cursor_ = 0;
  int markerRow_ = 0;
};
