/*
 * Keeps one focused field among the fields of the list and turns button masks into edits or focus
 * moves. A press first makes sure something has the focus; a mask with A then goes to the field,
 * one with B but no A likewise, and only a mask free of A, B, L, R and START moves the focus
 * through Below or Beside. Edits and moves both end by marking the view dirty.
 */
#include "UI/FieldView.h"

FieldView::FieldView(I_ViewWindow& window, ViewContext* viewContext)
    : View(window, viewContext), T_SimpleList<UIField>(true) {}

void FieldView::SetFocus(UIField* field) {
  // The old field is cleared before the new one is set, so focusing the same field again leaves it
  // focused.
  if (focus_ != nullptr) {
    focus_->ClearFocus();
  }
  focus_ = field;
  if (focus_ != nullptr) {
    focus_->SetFocus();
  }
}

void FieldView::ClearFocus() {
  SetFocus(nullptr);
}

void FieldView::GetCursor(ViewCursor& cursor) const { cursor.values[0] = GetFocusIndex(); }

void FieldView::SetCursor(const ViewCursor& cursor) {
  // An index outside the list, such as the -1 stored when nothing was focused, finds no field and
  // leaves the focus as it is.
  if (UIField* field = GetField(cursor.values[0])) {
    SetFocus(field);
  }
}

int FieldView::GetFocusIndex() const {
  int index = 0;
  for (Node* node = Head(); node != nullptr; node = node->next, index++) {
    if (node->item == focus_) {
      return index;
    }
  }
  return -1;
}

UIField* FieldView::GetField(int index) const {
  int i = 0;
  for (Node* node = Head(); node != nullptr; node = node->next, i++) {
    if (i == index) {
      return node->item;
    }
  }
  return nullptr;
}

void FieldView::FocusFirst() {
  if (focus_ != nullptr || Head() == nullptr) {
    return;
  }
  // The first field that can take the focus; a view of labels only focuses its first.
  for (Node* node = Head(); node != nullptr; node = node->next) {
    if (!node->item->IsStatic()) {
      SetFocus(node->item);
      return;
    }
  }
  SetFocus(Head()->item);
}

void FieldView::DrawFields() {
  FocusFirst();
  for (Node* node = Head(); node != nullptr; node = node->next) {
    node->item->Draw(GetWindow(), 0);
  }
}

// Needs a focused field. One pass keeps two candidates: the closest row beyond the focus, and the
// far end row used when nothing lies beyond. With fields on rows 3, 5 and 9, down from 5 gives 9,
// and down from 9 gives 3. The strict comparisons keep the earlier field on a tie.
UIField* FieldView::Below(bool down) const {
  const int y = focus_->GetY();
  UIField* nearest = nullptr;
  UIField* wrapped = nullptr;
  for (Node* node = Head(); node != nullptr; node = node->next) {
    UIField* field = node->item;
    if (field->IsStatic()) {
      continue;
    }
    const int row = field->GetY();
    if (down ? row > y : row < y) {
      if (nearest == nullptr || (down ? row < nearest->GetY() : row > nearest->GetY())) {
        nearest = field;
      }
    }
    if (wrapped == nullptr || (down ? row < wrapped->GetY() : row > wrapped->GetY())) {
      wrapped = field;
    }
  }
  return nearest != nullptr ? nearest : wrapped;
}

UIField* FieldView::Beside(bool right) const {
  const int x = focus_->GetX();
  const int y = focus_->GetY();
  UIField* nearest = nullptr;
  UIField* wrapped = nullptr;
  for (Node* node = Head(); node != nullptr; node = node->next) {
    UIField* field = node->item;
    if (field->IsStatic() || field->GetY() != y) {
      continue;
    }
    const int column = field->GetX();
    if (right ? column > x : column < x) {
      if (nearest == nullptr || (right ? column < nearest->GetX() : column > nearest->GetX())) {
        nearest = field;
      }
    }
    // The focused field itself competes here, so a non-static field alone on its row is returned
    // again and the focus stays put.
    if (wrapped == nullptr || (right ? column < wrapped->GetX() : column > wrapped->GetX())) {
      wrapped = field;
    }
  }
  return nearest != nullptr ? nearest : wrapped;
}

void FieldView::ProcessButtonMask(ButtonMask mask, bool) {
  FocusFirst();
  if (focus_ == nullptr) {
    return;
  }
  static const ButtonMask kOrder[] = {BUTTON_DOWN, BUTTON_UP, BUTTON_LEFT, BUTTON_RIGHT};
  if ((mask & BUTTON_A) != 0) {
    // With several directions held, the field gets one call for each of them, in the order of
    // kOrder.
    for (ButtonMask direction : kOrder) {
      if ((mask & direction) != 0) {
        focus_->ProcessArrow(direction);
      }
    }
    // The whole mask is compared, so A held with any other button does not click.
    if (mask == BUTTON_A) {
      focus_->OnClick();
    }
    SetDirty();
    return;
  }
  if ((mask & BUTTON_B) != 0) {
    if (mask == BUTTON_B) {
      focus_->OnBClick();
    } else {
      for (ButtonMask direction : kOrder) {
        if ((mask & direction) != 0) {
          focus_->ProcessBArrow(direction);
        }
      }
    }
    SetDirty();
    return;
  }
  if ((mask & (BUTTON_L | BUTTON_R | BUTTON_START)) != 0) {
    return;
  }
  UIField* next = nullptr;
  if ((mask & BUTTON_DOWN) != 0) {
    next = Below(true);
  } else if ((mask & BUTTON_UP) != 0) {
    next = Below(false);
  } else if ((mask & BUTTON_RIGHT) != 0) {
    next = Beside(true);
  } else if ((mask & BUTTON_LEFT) != 0) {
    next = Beside(false);
  } else {
    return;
  }
  // Both searches skip static fields, so a view of labels only gives null here and keeps its
  // focus.
  if (next != nullptr) {
    SetFocus(next);
  }
  SetDirty();
}
