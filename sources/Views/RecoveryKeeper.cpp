#include "Views/RecoveryKeeper.h"

#include "Model/Journal/ProjectJournal.h"
#include "Model/Project/ProjectFiles.h"
#include "System/Console/Trace.h"
#include "System/System.h"
#include "System/Timer/Timer.h"

namespace {

// The timers' clock: a scripted session's own, so that its periods follow the script.
int32_t Now() { return TimerService::Clock(); }

} // namespace

RecoveryKeeper::RecoveryKeeper(ProjectJournal& journal, bool recovered) : journal_(journal) {
  written_ = recovered;
  writtenRevision_ = journal_.GetRevision();
  lastWrite_ = Now();
}

void RecoveryKeeper::Check() {
  if (!journal_.HasUnsavedChanges()) {
    if (written_) {
      Discard();
    }
    return;
  }
  if (written_ && writtenRevision_ == journal_.GetRevision()) {
    return;
  }
  System* system = System::GetInstance();
  const int battery = system != nullptr ? system->GetBatteryLevel() : -1;
  const bool low = battery >= 0 && battery <= kLowBattery;
  // The first change of the session is written at once.
  if (!attempted_ || low || Now() - lastWrite_ >= kPeriod) {
    Write();
  }
}

void RecoveryKeeper::WriteNow() {
  if (journal_.HasUnsavedChanges() && !(written_ && writtenRevision_ == journal_.GetRevision())) {
    Write();
  }
}

void RecoveryKeeper::Discard() {
  ProjectFiles::RemoveRecovery();
  written_ = false;
}

void RecoveryKeeper::Write() {
  attempted_ = true;
  lastWrite_ = Now();
  Result result = ProjectFiles::WriteRecovery();
  if (result.Failed()) {
    // Tried again at the next change after the period, not at every event.
    Trace::Error("Could not write the recovery file: %s", result.GetDescription().c_str());
    return;
  }
  written_ = true;
  writtenRevision_ = journal_.GetRevision();
  writes_++;
  Trace::Log("RECOVERY", "Wrote the recovery file");
}
