// A stand-in for a view still to be built. Main thread.
#include "Views/PlaceholderView.h"

#include "Model/Instruments/InstrumentBank.h"
#include "Model/Project/Project.h"
#include "Views/EditKeys.h"
#include "Views/ViewContext.h"

#include <cstdio>
#include <string>

// Draws a one-line title over the view map and turns R with a direction into a view switch, both
// chosen by the kind given at construction. The number in the title is read from the shared view
// context on each call, so a redraw follows whatever the context currently names. Nothing in the
// project is changed here.
PlaceholderView::PlaceholderView(I_ViewWindow& window, ViewContext* viewContext, ViewType kind)
    : View(window, viewContext), kind_(kind) {}

std::string PlaceholderView::Title() const {
  const ViewContext& context = *GetViewContext();
  char text[64];
  switch (kind_) {
  case VIEW_INSTRUMENT: {
    const int index = context.currentInstrument;
    const char* name = "";
    InstrumentBank* bank =
        context.project != nullptr ? context.project->GetInstrumentBank() : nullptr;
    // The bank is asked only for an index from 0 to MAX_INSTRUMENT_COUNT - 1. Otherwise, or
    // without a project or bank, the name stays empty and the title shows the number alone.
    if (bank != nullptr && index >= 0 && index < MAX_INSTRUMENT_COUNT) {
      name = bank->GetInstrument(index)->GetName();
    }
    // The mask keeps the number to two hex digits: an index of -1 prints as FF rather than
    // FFFFFFFF.
    std::snprintf(text, sizeof(text), "Instrument %2.2X %s", static_cast<unsigned>(index & 0xFF),
                  name);
    break;
  }
  case VIEW_TABLE:
  case VIEW_TABLE2:
    std::snprintf(text, sizeof(text), "Table %2.2X", static_cast<unsigned>(context.currentTable));
    break;
  default:
    std::snprintf(text, sizeof(text), "Groove %2.2X", static_cast<unsigned>(context.currentGroove));
    break;
  }
  return text;
}

void PlaceholderView::DrawView() {
  ClearScreen();
  SetColor(COLOR_FOREGROUND);
  DrawString(0, 0, Title().c_str(), TextStyle{});
  DrawMap();
}

void PlaceholderView::ProcessButtonMask(ButtonMask mask, bool pressed) {
  // Releases are dropped here, so letting go of a button cannot trigger a second switch.
  if (!pressed || (mask & BUTTON_R) == 0) {
    return;
  }
  using EditKeys::Has;
  switch (kind_) {
  case VIEW_INSTRUMENT:
    if (Has(mask, BUTTON_R | BUTTON_LEFT)) {
      SwitchView(VIEW_PHRASE);
    } else if (Has(mask, BUTTON_R | BUTTON_DOWN)) {
      SwitchView(VIEW_TABLE2);
    }
    break;
  case VIEW_TABLE:
  case VIEW_TABLE2:
    if (Has(mask, BUTTON_R | BUTTON_UP)) {
      SwitchView(GetViewType() == VIEW_TABLE2 ? VIEW_INSTRUMENT : VIEW_PHRASE);
    }
    break;
  default:
    if (Has(mask, BUTTON_R | BUTTON_DOWN)) {
      SwitchView(VIEW_PHRASE);
    }
    break;
  }
}
