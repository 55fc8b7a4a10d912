// A stand-in for a view of the open project that is still to be built (instrument, table,
// groove): its title names what it would edit (the instrument with its name, the table, the
// groove), the view map shows where it stands, and R with a direction leads back the way the
// finished view will (instrument: R+LEFT to the phrase, R+DOWN to its table; table: R+UP to
// the phrase or to the instrument it was entered from; groove: R+DOWN to the phrase). The
// application window builds one for each view type that has no view of its own yet.
// Main thread.
#pragma once

#include "UI/View.h"

class PlaceholderView : public View {
public:
  PlaceholderView(I_ViewWindow& window, ViewContext* viewContext, ViewType kind);

  void DrawView() override;
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;

  // "Instrument 05 name", "Table 03", "Groove 00".
  std::string Title() const;

private:
  ViewType kind_;
};
