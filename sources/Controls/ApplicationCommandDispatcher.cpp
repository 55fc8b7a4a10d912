#include "Controls/ApplicationCommandDispatcher.h"

#include "Foundation/FourCC.h"

void ApplicationCommandDispatcher::Execute(uint32_t id, float value) {
  if (value <= 0.5f || project_ == nullptr) {
    return;
  }
  switch (id) {
  case FourCC("TTAP"):
    OnTempoTap();
    break;
  case FourCC("TSQR"):
    // Sequencer mode 1 and a queue of channels 0 to 7 at the current position: done by the
    // player once it exists in this build.
    break;
  default:
    break;
  }
}

// The project's tempo tap and tempo nudge are reached here once the project class exists in
// this build; until then no project can be set and these have nothing to act on.
void ApplicationCommandDispatcher::OnTempoTap() {}
void ApplicationCommandDispatcher::OnNudgeDown() {}
void ApplicationCommandDispatcher::OnNudgeUp() {}
