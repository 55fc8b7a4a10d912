// The mixer: the bus each song channel plays on, with the view context's mixer channel
// highlighted (LEFT and RIGHT move it), and the status column of the song view - the clip
// indicator, the buffer level, the battery and the play time. START plays the song from the
// song cursor (R+START from where the last song start began); R+UP goes back to the song
// view. Releases are ignored, as in the other views. Main thread: keys under the mixing
// lock, drawing under the grid's mutex.
#pragma once

#include "UI/View.h"
#include "Views/StatusColumn.h"

class MixerView : public View {
public:
  MixerView(I_ViewWindow& window, ViewContext* viewContext);

  void DrawView() override;
  void OnPlayerUpdate(PlayerEvent event, unsigned int tickCount) override;
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;

private:
  void DrawChannelNotes();

  StatusColumn status_;
};
