/*
 * Gives the row labels their alternating colours, from a band size read from the configuration
 * once and then kept.
 */
#include "UI/ViewLayout.h"

#include "Foundation/NumberText.h"
#include "System/Config.h"

namespace ViewLayout {

int RowBandSize() {
  static const int size = [] {
    Config* config = Config::GetInstance();
    const char* text = config != nullptr ? config->GetValue("ALTROWNUMBER") : nullptr;
    int value = text != nullptr ? NumberText::ToInt(text) : kDefaultRowBand;
    return value >= 1 ? value : kDefaultRowBand;
  }();
  return size;
}

ColorIndex RowBandColor(int row, int bandSize) {
  if (bandSize < 1) {
    bandSize = 1;
  }
  // With a band of 4, rows 0-3 give COLOR_ROW2 and rows 4-7 COLOR_ROW1.
  return (row / bandSize) % 2 != 0 ? COLOR_ROW1 : COLOR_ROW2;
}

} // namespace ViewLayout
