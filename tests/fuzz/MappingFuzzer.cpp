// Feeds arbitrary bytes to the mapping file reader, on the program's thirteen nodes and
// keyboard and joystick sources, then presses every bound key once.
#include "Controls/ButtonControllerSource.h"
#include "Controls/ControlRoom.h"
#include "Controls/HatControllerSource.h"
#include "Controls/JoystickControllerSource.h"
#include "Controls/KeyboardControllerSource.h"
#include "Platform/SDLEventManager.h"
#include "SilentLog.h"

#include <cstddef>
#include <cstdint>

namespace {

const char* const kNodes[] = {
    "/mixer/volume/increase", "/mixer/volume/decrease", "/event/a", "/event/b",
    "/event/up", "/event/down", "/event/left", "/event/right", "/event/lshoulder",
    "/event/rshoulder", "/event/start", "/tempo/tap", "/sequencer/current/all/queue",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLog();
  // The sources outlive every room, as they do in the program.
  static KeyboardControllerSource keyboard("keyboard", *SDLEventManager::GetInstance());
  static ButtonControllerSource buttons("buttonJoy0");
  static JoystickControllerSource axes("axisJoy0");
  static HatControllerSource hats("hatJoy0");
  ControlRoom room;
  for (const char* path : kNodes) {
    room.GetNode(path);
  }
  room.LoadMappingText(reinterpret_cast<const char*>(data), size, "fuzz");
  for (int code = 0; code < KeyboardControllerSource::kKeyCount; code++) {
    keyboard.SetKey(code, true);
    keyboard.SetKey(code, false);
  }
  buttons.SetButton(3, true);
  buttons.SetButton(3, false);
  axes.SetAxis(0, 1.0f);
  axes.SetAxis(0, 0.0f);
  hats.SetHat(0, 15);
  hats.SetHat(0, 0);
  return 0;
}
