/*
 * Edits the tempo variable through the inherited arrows, while taps and nudges go to the project.
 * Changes the variable reports come back through Update, which notifies the field's own observers.
 */
#include "UI/Fields/UITempoField.h"

#include "Foundation/Variables/WatchedVariable.h"
#include "Model/Project/Project.h"

UITempoField::UITempoField(uint32_t actionId, ScreenPoint position, WatchedVariable& tempo,
                           Project& project, const char* format, int min, int max, int xStep,
                           int yStep)
    : UIIntVarField(position, tempo, format, min, max, xStep, yStep, 0), actionId_(actionId),
      tempo_(tempo), project_(project) {
  // Paired with the removal in the destructor, so the variable must outlive the field.
  tempo_.AddObserver(*this);
}

UITempoField::~UITempoField() {
  tempo_.RemoveObserver(*this);
}

void UITempoField::OnBClick() {
  project_.OnTempoTap();
}

void UITempoField::ProcessBArrow(ButtonMask direction) {
  if (direction == BUTTON_LEFT) {
    project_.NudgeTempo(-kNudgeStep);
  } else if (direction == BUTTON_RIGHT) {
    project_.NudgeTempo(kNudgeStep);
  }
}

void UITempoField::Update(Observable&, void*) {
  // The action id replaces the variable's own data, so observers can tell which field reports.
  SetChanged();
  NotifyObservers(&actionId_);
}
