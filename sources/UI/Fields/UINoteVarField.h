// A field showing its variable as a note ("C  3" for 60; see NoteText) through its format,
// edited like an integer field. Main thread.
#pragma once

#include "UI/Fields/UIIntVarField.h"

class UINoteVarField : public UIIntVarField {
public:
  UINoteVarField(ScreenPoint position, Variable& variable, const char* format, int min, int max,
                 int xStep, int yStep);

  std::string GetText() override;
};
