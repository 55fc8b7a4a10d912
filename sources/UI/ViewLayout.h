// The screen layout every view shares: 22 content rows with their top left cell (the anchor)
// at column 10, row 4; the view map at column 0, rows 4-6; the per-channel note display at
// rows 27-29 from column 10; and the row bands of the row labels.
#pragma once

#include "UI/GUITypes.h"
#include "UI/Palette.h"

namespace ViewLayout {

constexpr int kContentRows = 22;
constexpr int kAnchorColumn = 10;
constexpr int kAnchorRow = (kGridRows - kContentRows) / 2;
constexpr int kMapColumn = 0;
constexpr int kMapRow = 4;
constexpr int kNotesColumn = 10;
constexpr int kNotesRow = 27;
// Columns between two channels of the note display (and of the song grid).
constexpr int kChannelSpacing = 3;
constexpr int kDefaultRowBand = 4;

// Rows per colour band of the row labels: "ALTROWNUMBER" as a decimal integer, read on the
// first call. A value below 1 (which would divide by zero) gives the default, 4.
int RowBandSize();

// The colour of a row label: ROWCOLOR1 when row / bandSize is odd, ROWCOLOR2 when it is even.
// A band size below 1 counts as 1.
ColorIndex RowBandColor(int row, int bandSize);

} // namespace ViewLayout
