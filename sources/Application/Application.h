// The application singleton: builds the window and the long-lived services after boot.
// Main thread.
#pragma once

#include "Foundation/T_Singleton.h"
#include "UI/GUITypes.h"
#include "UI/GUIWindow.h"

#include <memory>


class Application : public T_Singleton<Application> {
public:
  bool Init(const WindowParams& params);
  // The window built by Init; none before.
  GUIWindow* GetWindow() const { return window_.get(); }

private:
  // Opens, as control inputs, the MIDI inputs whose name begins with "MIDICTRLDEVICE".
  void InitMidiControl();

  std::unique_ptr<GUIWindow> window_;
};
