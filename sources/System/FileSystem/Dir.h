// A folder listing: an owning list of the entries found by GetContent. The caller of
// FileSystem::OpenDir deletes it, which deletes the entries.
#pragma once

#include "Foundation/T_SimpleList.h"
#include "System/FileSystem/Path.h"

class I_Dir : public T_SimpleList<Path> {
public:
  I_Dir() : T_SimpleList<Path>(true) {}
  virtual void GetContent(const char* pattern) = 0;
};
