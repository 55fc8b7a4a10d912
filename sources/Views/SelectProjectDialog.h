// Browses the folders of the device for projects: lists the subfolders of the current folder
// (project folders, whose names begin with "mofu", as their names without the prefix, other
// folders and ".." in brackets), twenty at a time, and either picks a project ("Load" on a
// project folder), creates one ("New", through the new-project dialog), or ends the program
// ("Exit"). Ends with 1 and the project's path in GetSelection, or 0 for "Exit".
//
// A new project's folder and its "samples" folder are created here. When either cannot be
// created the failure is logged and shown in a message box, and the dialog stays open: the
// user chooses another name or folder.
//
// The folder and the index of the last project loaded from the list outlive the dialog, so it
// reopens where the user left it. Acts on presses only. Main thread.
#pragma once

#include "System/FileSystem/Path.h"
#include "UI/ModalView.h"

#include <string>
#include <vector>

class SelectProjectDialog : public ModalView {
public:
  enum Button { BUTTON_LOAD = 0, BUTTON_NEW = 1, BUTTON_EXIT = 2 };
  static constexpr int kVisibleEntries = 20;
  static constexpr int kMaxEntryText = 31;

  explicit SelectProjectDialog(View& parent);

  void DrawView() override;
  // Lists the last folder and selects the last index.
  void OnFocus() override;
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;

  // Lists a folder: its subfolders sorted by path, without those whose names begin with "."
  // but with "..". A folder that cannot be listed gives an empty list.
  void SetCurrentPath(const Path& path);
  // The project chosen or created.
  const Path& GetSelection() const { return selection_; }

  const Path& GetCurrentPath() const { return currentFolder_; }
  const std::vector<Path>& GetEntries() const { return entries_; }
  int GetSelected() const { return selected_; }
  int GetTop() const { return top_; }
  int GetButton() const { return button_; }

  // A folder name that names a project: "mofu" in any case, then at least one character.
  static bool IsProjectName(const std::string& name);
  // How an entry is listed: " MyTune" for "mofu_MyTune", " Tune" for "mofuTune", "[..]"
  // for any other folder; at most 31 characters.
  static std::string EntryText(const std::string& name);

  // The remembered folder and index ("root:" and 0 at start).
  static const Path& GetLastFolder() { return lastFolder_; }
  static int GetLastIndex() { return lastIndex_; }

private:
  void Load();
  // Creates the named project in the current folder and ends the dialog; on failure shows
  // why and stays.
  void CreateProject(const std::string& name);

  std::vector<Path> entries_;
  int top_ = 0;
  int selected_ = 0;
  int button_ = BUTTON_LOAD;
  Path currentFolder_;
  Path selection_;

  static inline Path lastFolder_{"root:"};
  static inline int lastIndex_ = 0;
};
