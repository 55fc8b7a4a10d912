/*
 * Construction registers the window with the event dispatcher and prepares the palette and the
 * cleared grid that Paint later presents, while ProcessEvent folds key presses and releases into
 * one held mask.
 */
#include "Application/BlankWindow.h"

#include "Controls/EventDispatcher.h"
#include "System/Console/Trace.h"
#include "System/System.h"
#include "UI/I_GUIWindowFactory.h"

BlankWindow* BlankWindow::Create(const WindowParams& params) {
  I_GUIWindowFactory* factory = I_GUIWindowFactory::GetInstance();
  if (factory == nullptr) {
    return nullptr;
  }
  return new BlankWindow(factory->CreateWindowImp(params));
}

BlankWindow::BlankWindow(I_GUIWindowImp* imp) : GUIWindow(imp) {
  EventDispatcher::GetInstance()->SetWindow(this);
  palette_.ReadConfig();
  FillBackground(palette_.Get(COLOR_BACKGROUND));
  grid_.ClearTextBuffer(true);
  RequestRepaint();
}

void BlankWindow::Paint() { grid_.Present(*this, palette_); }

void BlankWindow::ProcessEvent(WindowEvent& event) {
  // Masking with 15 keeps the index within 0 to 15, so button 17 counts as button 1.
  const ButtonMask mask = ButtonOf(event.button & 15);
  switch (event.type) {
  case KEY_PRESSED:
    held_ |= mask;
    break;
  case KEY_RELEASED:
    // An atomic AND clears this button's bit alone, so another thread's simultaneous change to a
    // different bit survives.
    held_ &= static_cast<uint16_t>(~mask);
    break;
  case WINDOW_QUIT:
    if (System* system = System::GetInstance()) {
      system->PostQuitMessage();
    }
    return;
  default:
    return;
  }
  Trace::Debug("Window event %d button %d held %03X", event.type, event.button,
               static_cast<unsigned>(held_));
}
