// A view made of fields (UIField), which it owns in list order. Its ProcessButtonMask, which
// derived views call on presses, edits the focused field (A with directions, A alone, B
// alone, B with directions) and moves the focus among the non-static fields with a plain
// direction: DOWN to the nearest row below (wrapping to the top row), UP to the nearest row
// above (wrapping to the bottom row), RIGHT and LEFT along the focused field's row (wrapping
// to its other end); among equal candidates the first in list order wins. Focus starts on
// the first field and survives redraws. Main thread.
#pragma once

#include "Foundation/T_SimpleList.h"
#include "UI/Fields/UIField.h"
#include "UI/View.h"

class FieldView : public View, public T_SimpleList<UIField> {
public:
  FieldView(I_ViewWindow& window, ViewContext* viewContext);

  void ProcessButtonMask(ButtonMask mask, bool pressed) override;
  // The focused field's place in the list.
  void GetCursor(ViewCursor& cursor) const override;
  void SetCursor(const ViewCursor& cursor) override;
  // Focuses the first field when none has the focus, then draws every field.
  void DrawFields();

  void SetFocus(UIField* field);
  void ClearFocus();
  UIField* GetFocus() const { return focus_; }
  // The focused field's place in the list from 0; -1 without focus.
  int GetFocusIndex() const;
  // The field at a place in the list, or none.
  UIField* GetField(int index) const;

private:
  void FocusFirst();
  UIField* Below(bool down) const;
  UIField* Beside(bool right) const;

  UIField* focus_ = nullptr;
};
