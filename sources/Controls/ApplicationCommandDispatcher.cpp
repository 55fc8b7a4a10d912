#include "Controls/ApplicationCommandDispatcher.h"

#include "Foundation/FourCC.h"
#include "Model/Project/Project.h"

void ApplicationCommandDispatcher::Execute(uint32_t id, float value) {
  if (value <= 0.5f || project_ == nullptr) {
    return;
  }
  switch (id) {
  case FourCC("TTAP"):
    OnTempoTap();
    break;
  case FourCC("TSQR"):
    // Sequencer mode 1 and a queue of channels 0 to 7 at the current position: the player's
    // part, bound here when the player exists in this build.
    break;
  default:
    break;
  }
}

void ApplicationCommandDispatcher::OnTempoTap() {
  if (project_ != nullptr) {
    project_->OnTempoTap();
  }
}

void ApplicationCommandDispatcher::OnNudgeDown() {
  if (project_ != nullptr) {
    project_->NudgeTempo(-3);
  }
}

void ApplicationCommandDispatcher::OnNudgeUp() {
  if (project_ != nullptr) {
    project_->NudgeTempo(3);
  }
}
