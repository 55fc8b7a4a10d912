// Executes the application-wide commands bound to "/tempo/tap" (TTAP) and
// "/sequencer/current/all/queue" (TSQR) while a project is open. Main thread.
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
  void OnNudgeDown();
  void OnNudgeUp();

private:
  Project* project_ = nullptr;
};
