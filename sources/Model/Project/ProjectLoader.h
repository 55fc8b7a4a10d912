// Opening and closing a project folder, the one way the application window, the headless
// renderer and the tools do it. Main thread, while no playback runs.
#pragma once

#include "Model/Project/Project.h"
#include "System/Console/Result.h"

#include <memory>
#include <string>

class Path;

class ProjectLoader {
public:
  struct Outcome {
    // The open project; none when the load failed.
    std::unique_ptr<Project> project;
    // Whether "mofusav.dat" was there and was restored; false for a new project, which got
    // its default samples.
    bool hadSaveFile = false;
    // Failed for a folder that does not exist or a save file that exists but cannot be
    // read; the pool and the tables are then reset and no project is built.
    Result result = Result::NoError;
    // The failure in a few words, without the path, for a screen: "Project folder not found",
    // "Could not read the save file"; empty on success.
    std::string reason;
  };

  // Points "project" at the folder and "samples" at "project:samples", loads the samples,
  // builds a new project and restores the save file with watched-variable notifications
  // off; a folder without a save file gets its default samples. Then the instruments are
  // prepared and notifications switched on again. The caller then builds its view context
  // and initialises the player. The previous project must have been closed.
  // saveFile names the file restored instead of "project:mofusav.dat" (the recovery file, a
  // save of the history); the project is restored from it as from the save file.
  static Outcome Load(const Path& folder, const char* saveFile = "project:mofusav.dat");

  // Deletes the project and empties the sample pool and the table store. The caller stops
  // the player first.
  static void Close(std::unique_ptr<Project>& project);
};
