/*
 * Keeps a source path for each console key and binds these paths to control nodes. MapKey fills
 * the slots; MapConfigKeys lays the configured values over them and then hands each slot to the
 * control room. The nodes must exist by then, and a MapKey call made afterwards changes only the
 * slot, not the binding.
 */
#include "Controls/EventManager.h"

#include "Controls/ControlRoom.h"
#include "System/Config.h"
#include "System/Console/Trace.h"

namespace {

struct KeyInfo {
  const char* configKey;
  const char* nodePath;
};

// Indexed by ConsoleKey.
constexpr KeyInfo kKeys[KEY_COUNT] = {
    {"KEY_LEFT", "/event/left"},
    {"KEY_DOWN", "/event/down"},
    {"KEY_RIGHT", "/event/right"},
    {"KEY_UP", "/event/up"},
    {"KEY_LSHOULDER", "/event/lshoulder"},
    {"KEY_B", "/event/b"},
    {"KEY_A", "/event/a"},
    {"KEY_RSHOULDER", "/event/rshoulder"},
    {"KEY_START", "/event/start"},
    {"KEY_VOLINC", "/mixer/volume/increase"},
    {"KEY_VOLDEC", "/mixer/volume/decrease"},
};

// The order in which the configuration's overrides are read and the nodes bound.
constexpr ConsoleKey kBindingOrder[KEY_COUNT] = {
    KEY_A,         KEY_B,         KEY_LEFT,  KEY_RIGHT,  KEY_UP,     KEY_DOWN,
    KEY_LSHOULDER, KEY_RSHOULDER, KEY_START, KEY_VOLINC, KEY_VOLDEC,
};

// GetMapping returns a reference, so its answer for a bad index must outlive the call.
const std::string kNone;

} // namespace

void EventManager::MapKey(const char* text, int key) {
  if (key < 0 || key >= KEY_COUNT || text == nullptr) {
    return;
  }
  std::string mapping = text;
  if (mapping.find(':') == std::string::npos) {
    // "space" becomes "key:0:space", while "but:1:3" is stored as it stands.
    mapping = "key:0:" + mapping;
  }
  keyMapping_[key] = mapping;
}

void EventManager::MapConfigKeys() { MapConfigKeys(*ControlRoom::GetInstance()); }

void EventManager::MapConfigKeys(ControlRoom& room) {
  Trace::Debug("Mapping config");
  Config* config = Config::GetInstance();
  for (ConsoleKey key : kBindingOrder) {
    const char* value = config->GetValue(kKeys[key].configKey);
    // Without a configured value the slot keeps what an earlier MapKey call put there.
    if (value != nullptr) {
      MapKey(value, key);
    }
  }
  for (ConsoleKey key : kBindingOrder) {
    room.MapNode(kKeys[key].nodePath, keyMapping_[key]);
  }
}

const std::string& EventManager::GetMapping(int key) const {
  if (key < 0 || key >= KEY_COUNT) {
    return kNone;
  }
  return keyMapping_[key];
}

const char* EventManager::ConfigKeyName(int key) {
  return key >= 0 && key < KEY_COUNT ? kKeys[key].configKey : nullptr;
}

const char* EventManager::NodePath(int key) {
  return key >= 0 && key < KEY_COUNT ? kKeys[key].nodePath : nullptr;
}

int EventManager::KeyByShortName(const std::string& name) {
  for (int key = 0; key < KEY_COUNT; key++) {
    // Adding 4 skips the "KEY_" prefix, so "KEY_LSHOULDER" is compared as "LSHOULDER". Each
    // configKey must therefore begin with those four characters.
    if (name == kKeys[key].configKey + 4) {
      return key;
    }
  }
  return -1;
}
