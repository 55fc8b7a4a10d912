// Executes the application-wide commands bound to "/tempo/tap" (TTAP) and
// "/sequencer/current/all/queue" (TSQR) while a project is open. Main thread; the queue
// request takes the mixing lock.
#pragma once

#include "Controls/CommandExecuter.h"
#include "Foundation/T_Singleton.h"

class Project;

class ApplicationCommandDispatcher : public T_Singleton<ApplicationCommandDispatcher>,
                                     public CommandExecuter {
public:
  // Called by the application window when a project is loaded and closed.
  void Init(Project* project) { project_ = project; }
  void Close() { project_ = nullptr; }
  Project* GetProject() const { return project_; }

  // Acts on presses only, and only while a project is set.
  void Execute(uint32_t id, float value) override;
  void OnTempoTap();
  // Live sequencer mode, and channels 0 to 7 queued at the song cursor's row: a stopped
  // player starts them at once, a running one at the end of their chains (at the end of
  // their phrases when asked twice for the same row).
  void OnQueueAll();
  void OnNudgeDown();
  void OnNudgeUp();

private:
  Project* project_ = nullptr;
};
