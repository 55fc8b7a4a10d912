// Executes the application-wide commands bound to "/tempo/tap" (TTAP) and
// "/sequencer/current/all/queue" (TSQR) while a project is open. The application hands it to
// the command dispatcher with the volume commands' executer, so that the controls reach
// neither the player nor the mixer. Main thread; the queue request takes the mixing lock.
#pragma once

#include "Controls/CommandExecuter.h"
#include "Foundation/T_Singleton.h"

class Project;
struct ViewContext;

class ApplicationCommandDispatcher : public T_Singleton<ApplicationCommandDispatcher>,
                                     public CommandExecuter {
public:
  // Called by the application window when a project is loaded and closed. The view context
  // gives the song cursor's row for the queue command; without one it queues at row 0.
  void Init(Project* project, const ViewContext* context = nullptr) {
    project_ = project;
    context_ = context;
  }
  void Close() {
    project_ = nullptr;
    context_ = nullptr;
  }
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
  const ViewContext* context_ = nullptr;
};
