// The view an opened project shows until the song view exists: the project's name, and two
// actions, "Close Project" (back to the project selection) and "Exit". The application window
// builds it in BuildProjectViews, the one place that makes the views of a project. Main
// thread.
#pragma once

#include "Foundation/Observable.h"
#include "UI/FieldView.h"

#include <string>

class OpenProjectView : public FieldView, public I_Observer {
public:
  OpenProjectView(I_ViewWindow& window, ViewContext* viewContext, const std::string& name);

  void DrawView() override;
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;
  // An action field was clicked.
  void Update(Observable& subject, void* data) override;

private:
  std::string title_;
};
