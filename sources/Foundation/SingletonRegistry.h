// Owning list of singletons that asked to be deleted at process end. The program registers
// none, so it normally stays empty.
#pragma once

#include "Foundation/T_SimpleList.h"
#include "Foundation/T_Singleton.h"

class SingletonRegistry : public T_SimpleList<I_Singleton> {
public:
  SingletonRegistry() : T_SimpleList<I_Singleton>(true) {}
  static SingletonRegistry& Instance();
};
