// The program's window until the application window with its views exists: it shows the
// blank 40x30 text grid in the configured colours, keeps the set of held buttons and ends
// the program when it is closed. The application window replaces it; nothing else depends
// on it. Main thread (key repeat arrives on the timer thread and only updates the held set).
#pragma once

#include "Controls/ConsoleKeys.h"
#include "UI/GUIWindow.h"
#include "UI/Palette.h"
#include "UI/TextGrid.h"

#include <atomic>
#include <cstdint>

class BlankWindow : public GUIWindow {
public:
  // Asks the installed window factory for the implementation; none without a factory.
  static BlankWindow* Create(const WindowParams& params);

  explicit BlankWindow(I_GUIWindowImp* imp);

  void Paint() override;
  void ProcessEvent(WindowEvent& event) override;
  TextGrid* GetTextGrid() override { return &grid_; }

  uint16_t GetHeldButtons() const { return held_; }

private:
  Palette palette_;
  TextGrid grid_;
  std::atomic<uint16_t> held_{0};
};
