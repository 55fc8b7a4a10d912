// A focusable piece of a field view at a fixed cell: it draws itself and reacts to A alone
// (OnClick), A with a direction (ProcessArrow), B alone (OnBClick) and B with a direction
// (ProcessBArrow). Directions are the button masks BUTTON_LEFT, BUTTON_DOWN, BUTTON_RIGHT and
// BUTTON_UP. Static fields are skipped by focus movement. A focused field is drawn in colour 3
// inverted, an unfocused one in colour 1. Main thread.
#pragma once

#include "UI/GUITypes.h"
#include "UI/ViewTypes.h"

class I_ViewWindow;

class UIField {
public:
  explicit UIField(ScreenPoint position) : position_(position) {}
  virtual ~UIField() = default;
  UIField(const UIField&) = delete;
  UIField& operator=(const UIField&) = delete;

  // Draws at (x, y + rowOffset).
  virtual void Draw(I_ViewWindow& window, int rowOffset = 0) = 0;
  virtual void OnClick() {}
  virtual void ProcessArrow(ButtonMask direction) { (void)direction; }
  virtual void OnBClick() {}
  virtual void ProcessBArrow(ButtonMask direction) { (void)direction; }
  virtual bool IsStatic() const { return false; }

  int GetX() const { return position_.x; }
  int GetY() const { return position_.y; }
  // For a field that follows a cursor, such as the phrase view's parameter editor.
  void SetPosition(ScreenPoint position) { position_ = position; }
  void SetFocus() { focus_ = true; }
  void ClearFocus() { focus_ = false; }
  bool HasFocus() const { return focus_; }

protected:
  // Selects the field's colour and answers its style: colour 3 inverted with the focus,
  // colour 1 normal without.
  TextStyle SelectColors(I_ViewWindow& window) const;
  void DrawText(I_ViewWindow& window, int rowOffset, const char* text) const;
  // value minus xStep for LEFT, plus xStep for RIGHT, minus yStep for DOWN, plus yStep for
  // UP; computed wide, so a step from the edge of the integer range does not overflow.
  static long long Step(int value, ButtonMask direction, int xStep, int yStep);

private:
  ScreenPoint position_;
  bool focus_ = false;
};
