// The platform's event manager as the rest of the program sees it: the table that says which
// controller source drives each of the eleven console keys (slots numbered as ConsoleKey), the
// event loop and the quit request. The platform derives its own (SDL) manager from it. Main thread.
#pragma once

#include "Controls/ConsoleKeys.h"

#include <string>

class ControlRoom;

class EventManager {
public:
  EventManager() = default;
  virtual ~EventManager() = default;
  EventManager(const EventManager&) = delete;
  EventManager& operator=(const EventManager&) = delete;

  virtual bool Init() { return true; }
  virtual void MainLoop() = 0;
  virtual void PostQuitMessage() = 0;
  // The key code of a key name, -1 when the name is no key name.
  virtual int GetKeyCode(const char* name) = 0;

  // A text without ':' is a key name of the first keyboard ("key:0:" is put before it);
  // one with ':' is a full controller source path. Other indexes are ignored.
  void MapKey(const char* text, int key);
  // Applies the "KEY_..." configuration overrides, then binds the eleven nodes to their
  // sources through the control room.
  void MapConfigKeys();
  // The same with a given control room (tests build their own).
  void MapConfigKeys(ControlRoom& room);

  // The source path in a key's slot, empty when none.
  const std::string& GetMapping(int key) const;

  // The configuration key ("KEY_A") and the control node ("/event/a") of a key.
  static const char* ConfigKeyName(int key);
  static const char* NodePath(int key);
  // The key of a configuration name without its prefix ("A", "LSHOULDER", "VOLINC"),
  // -1 when there is none. Test scripts name keys so.
  static int KeyByShortName(const std::string& name);

private:
  std::string keyMapping_[KEY_COUNT];
};
