// The project view an opened project offers until the full project view exists: the
// project's name and three actions, "Close Project" (back to the project selection), "Save
// Song" (the save file, written through the persistence service; a failure is shown in a
// message box) and "Exit". R+DOWN leads back to the song view, where R+UP leads here. The
// application window builds it in BuildProjectViews, the one place that makes the views of a
// project. Main thread.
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
