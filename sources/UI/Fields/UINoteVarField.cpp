/*
 * Changes only the text of the integer field: the value is turned into its full note name, so the
 * format must take a "%s" rather than a number.
 */
#include "UI/Fields/UINoteVarField.h"

#include "Foundation/Variables/Variable.h"
#include "UI/Fields/FieldFormat.h"
#include "UI/NoteText.h"

UINoteVarField::UINoteVarField(ScreenPoint position, Variable& variable, const char* format,
                               int min, int max, int xStep, int yStep)
    : UIIntVarField(position, variable, format, min, max, xStep, yStep, 0) {}

std::string UINoteVarField::GetText() {
  return FieldFormat::Text(format_, NoteText::Of(variable_.GetInt()).full);
}
