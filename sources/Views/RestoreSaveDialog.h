// "Restore Save": the saves of the project's history, newest first, each by the date and
// time it was written. UP and DOWN choose (wrapping), A takes the chosen save, B goes back.
// Main thread.
#pragma once

#include "Model/Project/ProjectFiles.h"
#include "UI/ModalView.h"

#include <vector>

class RestoreSaveDialog : public ModalView {
public:
  // Return codes.
  static constexpr int kCancel = 0;
  static constexpr int kChosen = 1;

  // versions is not empty.
  RestoreSaveDialog(View& parent, std::vector<ProjectFiles::SavedVersion> versions);

  void DrawView() override;
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;

  const ProjectFiles::SavedVersion& GetChoice() const { return versions_[selected_]; }

private:
  std::vector<ProjectFiles::SavedVersion> versions_;
  size_t selected_ = 0;
};
