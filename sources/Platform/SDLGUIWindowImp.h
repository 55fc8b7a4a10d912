// The window of the console on SDL2. Everything is drawn into our own 320x240 picture
// (PixelScreen); presenting copies the bands that changed to the SDL window, scaled by
// "SCREENMULT" in a window of exactly the scaled size, or filling the screen with
// "FULLSCREEN" "YES" (integer scaling where the screen allows it, aspect kept). Without a
// usable SDL window (a video driver that cannot make one) the picture is still drawn and can
// be captured. Main thread.
#pragma once

#include "UI/I_GUIWindowImp.h"
#include "UI/PixelScreen.h"

#include <SDL.h>
#include <atomic>
#include <memory>

class SDLGUIWindowImp : public I_GUIWindowImp {
public:
  explicit SDLGUIWindowImp(const WindowParams& params);
  ~SDLGUIWindowImp() override;

  void FillBackground(RGBColor color) override { screen_->FillBackground(color); }
  void SelectColor(RGBColor color) override { screen_->SelectColor(color); }
  void EraseRect(ScreenRect rect) override { screen_->EraseRect(rect); }
  void PutString(const char* text, ScreenPoint point, const TextStyle& style) override {
    screen_->PutString(text, point, style);
  }
  void PutChar(char c, ScreenPoint point, const TextStyle& style) override {
    screen_->PutChar(c, point, style);
  }
  ScreenRect GetScreenRect() override { return ScreenRect{0, 0, kScreenWidth, kScreenHeight}; }
  // Any thread: asks the loop to paint; requests before the paint coalesce into one.
  void RequestRepaint() override;
  void LockSurface() override {}
  void UnlockSurface() override {}
  // Copies the changed bands to the window and shows them.
  void Present() override;
  // Any thread.
  void PostEvent(const WindowEvent& event) override;
  void FillRect(ScreenRect rect) override { screen_->FillRect(rect); }

  // Event loop entries, main thread: a repaint request, an exposed or resized window (the
  // whole picture is copied again), the user closing the window.
  void OnRepaint();
  void OnExposed();
  void OnCloseRequested();

  const PixelScreen& GetScreen() const { return *screen_; }
  int GetMultiplier() const { return multiplier_; }
  bool HasWindow() const { return window_ != nullptr; }
  SDL_Window* GetSDLWindow() const { return window_; }
  // Bands copied to the window since construction, for tests and measurements.
  long GetBandsPresented() const { return bandsPresented_; }

private:
  // The scale and the placement of the picture in the window surface.
  void UpdatePlacement(SDL_Surface* surface);

  std::unique_ptr<PixelScreen> screen_;
  SDL_Window* window_ = nullptr;
  // Our picture seen as an SDL surface (no copy).
  SDL_Surface* frame_ = nullptr;
  bool cacheFonts_;
  bool directScreen_;
  bool fullscreen_ = false;
  int multiplier_ = 1;
  // Placement in the window surface: offset and size of each logical pixel.
  int offsetX_ = 0;
  int offsetY_ = 0;
  int scaleX_ = 1;
  int scaleY_ = 1;
  bool fractional_ = false;
  bool fullCopy_ = true;
  long bandsPresented_ = 0;
  std::atomic<bool> repaintPending_{false};
};
