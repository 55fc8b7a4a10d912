// Feeds arbitrary bytes, as a save file, to a real project: every section's restore rules
// (allocation rebuild, table masking, instrument types and parameters, versions) run on them,
// then the project is saved again.
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/Project.h"
#include "Model/Tables/TableHolder.h"
#include "SilentLog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLog();
  PersistencyService* persistency = PersistencyService::GetInstance();
  TableHolder::GetInstance()->Reset();
  Project project;
  WatchedVariable::Disable();
  bool loaded = persistency->LoadFromMemory(reinterpret_cast<const char*>(data), size);
  project.GetInstrumentBank()->Init();
  WatchedVariable::Enable();
  if (loaded) {
    persistency->SaveToString();
    project.PurgeSequencer();
  }
  return 0;
}
