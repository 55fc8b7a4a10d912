// The window the rest of the program holds: its drawing operations go to the platform
// implementation, and it receives the input events. The application window derives from it.
#pragma once

#include "Controls/WindowEvent.h"
#include "UI/I_GUIGraphics.h"
#include "UI/I_GUIWindowImp.h"

#include <memory>

class TextGrid;

class GUIWindow : public I_GUIGraphics, public I_WindowEventTarget {
public:
  // Takes ownership of the implementation and becomes its window.
  explicit GUIWindow(I_GUIWindowImp* imp);
  ~GUIWindow() override;
  GUIWindow(const GUIWindow&) = delete;
  GUIWindow& operator=(const GUIWindow&) = delete;

  void FillBackground(RGBColor color) override { imp_->FillBackground(color); }
  void SelectColor(RGBColor color) override { imp_->SelectColor(color); }
  void EraseRect(ScreenRect rect) override { imp_->EraseRect(rect); }
  void PutString(const char* text, ScreenPoint point, const TextStyle& style) override {
    imp_->PutString(text, point, style);
  }
  void PutChar(char c, ScreenPoint point, const TextStyle& style) override {
    imp_->PutChar(c, point, style);
  }
  ScreenRect GetScreenRect() override { return imp_->GetScreenRect(); }
  void RequestRepaint() override { imp_->RequestRepaint(); }
  void LockSurface() override { imp_->LockSurface(); }
  void UnlockSurface() override { imp_->UnlockSurface(); }
  void Present() override { imp_->Present(); }

  // The event loop's answer to a repaint request.
  virtual void Repaint() { Paint(); }
  virtual void Paint() = 0;
  virtual void ProcessEvent(WindowEvent& event) = 0;
  // Entry point of the event dispatcher and of the event loop.
  void DispatchEvent(WindowEvent& event) override { ProcessEvent(event); }

  // The character screen the window shows, for screen captures; none for a window without
  // one.
  virtual TextGrid* GetTextGrid() { return nullptr; }

  I_GUIWindowImp& GetImp() { return *imp_; }

private:
  std::unique_ptr<I_GUIWindowImp> imp_;
};
