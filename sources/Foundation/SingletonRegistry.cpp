/*
 * Builds the one registry on first call, then returns it.
 */
#include "Foundation/SingletonRegistry.h"

SingletonRegistry& SingletonRegistry::Instance() {
  static SingletonRegistry registry;
  return registry;
}
