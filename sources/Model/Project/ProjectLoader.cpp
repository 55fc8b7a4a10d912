#include "Model/Project/ProjectLoader.h"

#include "Model/Persistency/PersistencyService.h"
#include "Model/Samples/SamplePool.h"
#include "Model/Tables/TableHolder.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

ProjectLoader::Outcome ProjectLoader::Load(const Path& folder, const char* saveFileName) {
  Outcome outcome;
  std::string folderPath = folder.GetPath();
  Trace::Log("LoadProject", "%s", folderPath.c_str());

  FileSystem* fs = FileSystem::GetInstance();
  if (fs == nullptr || fs->GetFileType(folderPath.c_str()) != FT_DIR) {
    outcome.reason = "Project folder not found";
    outcome.result = Result(outcome.reason + ": " + folderPath);
    return outcome;
  }

  Path::SetAlias("project", folderPath.c_str());
  Path::SetAlias("samples", "project:samples");

  PersistencyService* persistency = PersistencyService::GetInstance();
  SamplePool::GetInstance()->Load();
  auto project = std::make_unique<Project>();

  WatchedVariable::Disable();
  Path saveFile(saveFileName);
  bool exists = saveFile.Exists();
  std::string reason;
  bool loaded = persistency->Load(saveFile, reason);
  // Only a save file that is not there makes a new project: one that is there but cannot be
  // read (a folder, a FIFO, too large, damaged) would be overwritten by the first save.
  if (!loaded && (exists || !reason.empty())) {
    WatchedVariable::Enable();
    std::string path = saveFile.GetPath();
    std::string message = "Could not read the save file " + path;
    outcome.reason = "Could not read the save file";
    if (!reason.empty()) {
      message += ": " + reason;
      outcome.reason += ": " + reason;
    }
    Trace::Error("%s", message.c_str());
    project.reset();
    SamplePool::GetInstance()->Reset();
    TableHolder::GetInstance()->Reset();
    outcome.result = Result(message);
    return outcome;
  }
  if (!loaded) {
    project->GetInstrumentBank()->AssignDefaultSamples();
  }
  project->GetInstrumentBank()->Init();
  WatchedVariable::Enable();

  outcome.project = std::move(project);
  outcome.hadSaveFile = loaded;
  return outcome;
}

void ProjectLoader::Close(std::unique_ptr<Project>& project) {
  // The instruments let go of the pool's sources before the pool deletes them.
  project.reset();
  SamplePool::GetInstance()->Reset();
  TableHolder::GetInstance()->Reset();
}
