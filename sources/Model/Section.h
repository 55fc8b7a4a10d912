// Sections join the persistence service only when it exists when they are built, so every
// section of the model names itself through this, which makes the service first.
#pragma once

#include "Model/Persistency/PersistencyService.h"

inline const char* SectionName(const char* name) {
  PersistencyService::GetInstance();
  return name;
}
