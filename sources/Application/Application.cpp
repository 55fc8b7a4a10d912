#include "Application/Application.h"

#include "Audio/Audio.h"
#include "Model/Persistency/PersistencyService.h"
#include "System/Config.h"
#include "System/FileSystem/Path.h"

bool Application::Init(const WindowParams& params) {
  (void)params;
  const char* root = Config::GetInstance()->GetValue("ROOTFOLDER");
  if (root != nullptr) {
    Path::SetAlias("root", root);
  }
  // The application window is built here once the views exist.
  // The persistence service must exist before any persistent object is built.
  PersistencyService::GetInstance();
  Audio* audio = Audio::GetInstance();
  if (audio != nullptr) {
    audio->Init();
  }
  // The command dispatcher, MIDI control inputs and the control mapping are initialised
  // here, in that order, as their subsystems are added.
  return true;
}
