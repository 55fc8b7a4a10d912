// The project's tempo: an integer field that also taps the tempo (B; see Project::OnTempoTap)
// and nudges it (B+LEFT takes 3 from the project's tempo nudge, B+RIGHT adds 3). It observes
// the tempo variable and passes every change on to its own observers, the data pointing to
// its action id (a uint32_t), so the project view can redraw it while a tap changes the
// tempo. Main thread.
#pragma once

#include "Foundation/Observable.h"
#include "UI/Fields/UIIntVarField.h"

#include <cstdint>

class Project;
class WatchedVariable;

class UITempoField : public UIIntVarField, public Observable, public I_Observer {
public:
  static constexpr int kNudgeStep = 3;

  UITempoField(uint32_t actionId, ScreenPoint position, WatchedVariable& tempo, Project& project,
               const char* format, int min, int max, int xStep, int yStep);
  ~UITempoField() override;

  void OnBClick() override;
  void ProcessBArrow(ButtonMask direction) override;
  void Update(Observable& subject, void* data) override;

  uint32_t GetActionId() const { return actionId_; }

private:
  uint32_t actionId_;
  WatchedVariable& tempo_;
  Project& project_;
};
