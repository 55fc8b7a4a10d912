// The application singleton: builds the window and the long-lived services after boot.
// Main thread.
#pragma once

#include "Foundation/T_Singleton.h"

#include <string>

struct WindowParams {
  std::string name = "velmora";
  bool cacheFonts = true;
  bool directScreen = true;
};

class Application : public T_Singleton<Application> {
public:
  bool Init(const WindowParams& params);
};
