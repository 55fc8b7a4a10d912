/*
 * Routes buttons, redraws and player notices through a view and the dialogs stacked over it, and
 * draws the pieces the editing views share. A view owns at most one dialog, and that dialog, being
 * a view itself, can own the next, so a button recurses down the chain until a view without a
 * dialog handles it. The dirty mark ties the two halves together: ProcessButton clears it,
 * handlers set it, and Redraw reads it to decide whether the view under a dialog is drawn again.
 */
#include "UI/View.h"

#include "UI/I_ViewWindow.h"
#include "UI/ModalView.h"
#include "UI/NoteText.h"
#include "UI/ViewLayout.h"

#include <cstdio>

View::View(I_ViewWindow& window, ViewContext* viewContext)
    : window_(window), viewContext_(viewContext) {
  // The layout is fixed when the first view is built.
  ViewLayout::RowBandSize();
}

View::~View() = default;

void View::OnPlayerUpdate(PlayerEvent, unsigned int) {}

void View::OnFocus() {}

void View::SetColor(ColorIndex index) {
  window_.SetColorIndex(index);
}

void View::ClearRect(int x, int y, int width, int height) {
  window_.EraseRect(ScreenRect{x, y, x + width, y + height});
}

void View::DrawString(int x, int y, const char* text, const TextStyle& style) {
  window_.PutString(text, ScreenPoint{x, y}, style);
}

void View::ProcessButtonMask(ButtonMask, bool) {}

void View::GetCursor(ViewCursor&) const {}

void View::SetCursor(const ViewCursor&) {}

void View::ProcessButton(ButtonMask mask, bool pressed) {
  // Cleared first, so that the test at the end sees only what this event has changed.
  dirty_ = false;
  if (!modal_) {
    ProcessButtonMask(mask, pressed);
  } else {
    modal_->ProcessButton(mask, pressed);
    // Asked only after a button, so a dialog that finishes in some other way stays until the next
    // one.
    if (modal_->IsFinished()) {
      // The handler may open the next dialog, so the ended one leaves its place first.
      std::unique_ptr<ModalView> ended = std::move(modal_);
      // Taken out too, because a DoModal inside the handler stores a new function in handler_
      // while this one is still running.
      CompletionHandler handler = std::move(handler_);
      // A moved-from std::function has an unspecified value, so it is emptied explicitly.
      handler_ = nullptr;
      if (handler) {
        handler(*this, *ended);
      }
      ended.reset();
      // The cells the dialog covered must be drawn again, even when the handler has already opened
      // another dialog.
      dirty_ = true;
    }
  }
  if (dirty_) {
    window_.RequestRedraw();
  }
}

void View::Redraw() {
  if (!modal_) {
    DrawView();
    dirty_ = false;
    return;
  }
  if (dirty_) {
    DrawView();
  }
  dirty_ = false;
  modal_->Redraw();
}

void View::PlayerUpdate(PlayerEvent event, unsigned int tickCount) {
  OnPlayerUpdate(event, tickCount);
  // Calls DrawView from the lowest dialog up, so the topmost is drawn last; the dirty marks stay
  // as they are.
  for (ModalView* dialog = modal_.get(); dialog != nullptr; dialog = dialog->GetModalView()) {
    dialog->DrawView();
  }
}

ModalView* View::TopModal() {
  ModalView* top = modal_.get();
  while (top != nullptr && top->GetModalView() != nullptr) {
    top = top->GetModalView();
  }
  return top;
}

void View::DoModal(std::unique_ptr<ModalView> dialog, CompletionHandler handler) {
  if (!dialog) {
    return;
  }
  // With dialog A open, B becomes A's own dialog, and B's handler later receives A as its view,
  // not this one.
  if (ModalView* top = TopModal()) {
    top->DoModal(std::move(dialog), std::move(handler));
    return;
  }
  modal_ = std::move(dialog);
  handler_ = std::move(handler);
  modal_->OnFocus();
  dirty_ = true;
}

void View::ClearScreen() {
  window_.ClearTextBuffer(false);
}

ScreenPoint View::GetAnchor() {
  return ScreenPoint{ViewLayout::kAnchorColumn, ViewLayout::kAnchorRow};
}

void View::DrawMap() {
  const TextStyle inverted{1};
  const int x = ViewLayout::kMapColumn;
  const int y = ViewLayout::kMapRow;
  SetColor(COLOR_HICOLOR1);
  DrawString(x, y, "P G ", inverted);
  DrawString(x, y + 1, "SCPI", inverted);
  DrawString(x, y + 2, "  TT", inverted);

  struct Mark {
    const char* letter;
    int column;
    int row;
  };
  // VIEW_SONG and VIEW_MIXER both reach the default case and leave the S marked.
  Mark mark{"S", 0, 1};
  switch (viewType_) {
  case VIEW_CHAIN:
    mark = Mark{"C", 1, 1};
    break;
  case VIEW_PHRASE:
    mark = Mark{"P", 2, 1};
    break;
  case VIEW_PROJECT:
    mark = Mark{"P", 0, 0};
    break;
  case VIEW_INSTRUMENT:
    mark = Mark{"I", 3, 1};
    break;
  case VIEW_TABLE:
    mark = Mark{"T", 2, 2};
    break;
  case VIEW_TABLE2:
    mark = Mark{"T", 3, 2};
    break;
  case VIEW_GROOVE:
    mark = Mark{"G", 2, 0};
    break;
  default:
    break;
  }
  SetColor(COLOR_HICOLOR2);
  // For VIEW_TABLE2 the offsets 3 and 2 put the T at column 3, row 6, over the second T of the
  // last map line.
  DrawString(x + mark.column, y + mark.row, mark.letter, inverted);
}

void View::DrawRowLabel(int x, int y, int row) {
  char text[8];
  // The mask keeps the label to two digits: row 16 gives "10", row 256 gives "00".
  std::snprintf(text, sizeof(text), "%2.2X", static_cast<unsigned>(row & 0xFF));
  SetColor(ViewLayout::RowBandColor(row, ViewLayout::RowBandSize()));
  DrawString(x, y, text, TextStyle{});
}

void View::DrawPlayMarker(int x, int y, bool muted, ColorIndex color) {
  SetColor(color);
  DrawString(x, y, muted ? "-" : ">", TextStyle{});
}

void View::ErasePlayMarker(int x, int y, ColorIndex color) {
  SetColor(color);
  DrawString(x, y, " ", TextStyle{});
}

void View::DrawNoteDisplay(const ChannelNoteInfo (&channels)[SONG_CHANNEL_COUNT], bool running,
                           int cursorChannel) {
  const TextStyle inverted{1};
  for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
    const int x = ViewLayout::kNotesColumn + ViewLayout::kChannelSpacing * c;
    const int y = ViewLayout::kNotesRow;
    SetColor(c == cursorChannel ? COLOR_HICOLOR2 : COLOR_HICOLOR1);
    const ChannelNoteInfo& channel = channels[c];
    if (!running || !channel.hasNote) {
      DrawString(x, y, "  ", inverted);
      DrawString(x, y + 1, "  ", inverted);
      DrawString(x, y + 2, "  ", inverted);
      continue;
    }
    NoteText note = NoteText::Of(channel.note);
    DrawString(x, y, note.name, inverted);
    if (channel.muted) {
      DrawString(x, y + 1, "--", inverted);
      DrawString(x, y + 2, "--", inverted);
      continue;
    }
    char instrument[4];
    std::snprintf(instrument, sizeof(instrument), "%2.2X",
                  static_cast<unsigned>(channel.instrument));
    DrawString(x, y + 1, note.octave, inverted);
    DrawString(x, y + 2, instrument, inverted);
  }
}

void View::SendMessage(ViewMessageType type, void* data) {
  // The message is a local, so an observer must not keep its pointer after Update returns.
  ViewMessage message;
  message.type = type;
  message.data = data;
  SetChanged();
  NotifyObservers(&message);
}

void View::SwitchView(ViewType type) {
  switchTarget_ = type;
  SendMessage(VM_SWITCH_VIEW, &switchTarget_);
}
