// The registry of controller sources, in registration order, and the resolution of source
// paths of the form class:index:channel ("key:0:space", "but:1:3", "hat:hatJoy0:0:2").
// Main thread.
#pragma once

#include "Controls/ControllerSource.h"
#include "Foundation/T_SimpleList.h"
#include "Foundation/T_Singleton.h"

#include <string>

class ControllerService : public T_Singleton<ControllerService>,
                          public T_SimpleList<ControllerSource> {
public:
  ControllerService() : T_SimpleList<ControllerSource>(false) {}

  // The index counts the running sources of the class from 0; an index that is not a number
  // names a source. None when nothing matches.
  Channel* GetChannel(const std::string& path);
};
