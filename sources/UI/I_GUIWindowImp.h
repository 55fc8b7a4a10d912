// The platform side of a window: the drawing operations plus event posting and rectangle
// filling. The window owns its implementation.
#pragma once

#include "Controls/WindowEvent.h"
#include "UI/I_GUIGraphics.h"

class GUIWindow;

class I_GUIWindowImp : public I_GUIGraphics {
public:
  // Queues the event; the event loop hands it to the window's DispatchEvent on the main
  // thread.
  virtual void PostEvent(const WindowEvent& event) = 0;
  // Fills the rectangle with the drawing colour.
  virtual void FillRect(ScreenRect rect) = 0;

  void SetWindow(GUIWindow* window) { window_ = window; }
  GUIWindow* GetWindow() const { return window_; }

private:
  GUIWindow* window_ = nullptr;
};
