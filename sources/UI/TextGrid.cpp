/*
 * Keeps a grid of characters and attributes beside a shadow copy of what was last shown. Writers
 * change the grid alone; Present compares the two, draws the differing cells and then makes the
 * shadow equal to the grid. Present locks the mutex itself, whereas the writing methods do not, so
 * their callers must hold it.
 */
#include "UI/TextGrid.h"

#include "UI/I_GUIGraphics.h"

#include <algorithm>
#include <cstring>

TextGrid::TextGrid() { ClearTextBuffer(true); }

void TextGrid::EraseRect(ScreenRect rect) {
  int top = std::max(0, rect.top);
  int bottom = std::min(kGridRows, rect.bottom);
  int left = std::max(0, rect.left);
  int right = std::min(kGridColumns, rect.right);
  for (int y = top; y < bottom; y++) {
    for (int x = left; x < right; x++) {
      characters_[Index(x, y)] = ' ';
      attributes_[Index(x, y)] = 0;
    }
  }
}

void TextGrid::PutString(const char* text, ScreenPoint point, const TextStyle& style) {
  if (text == nullptr || point.x < 0 || point.x >= kGridColumns || point.y < 0 ||
      point.y >= kGridRows) {
    return;
  }
  // Rows lie one after another in memory, so a longer text would run into the next row. At x = 38,
  // "Song" writes just "So".
  int n = static_cast<int>(std::min<size_t>(std::strlen(text), kGridColumns - point.x));
  // Bit 7 is kept free for inversion: colour 3 becomes 0x83 when inverted.
  uint8_t attribute = static_cast<uint8_t>(colorIndex_ & 0x7F);
  if (style.invert != 0) {
    attribute |= kInvertBit;
  }
  int start = Index(point.x, point.y);
  std::memcpy(characters_ + start, text, static_cast<size_t>(n));
  std::memset(attributes_ + start, attribute, static_cast<size_t>(n));
}

// With false the shadows still describe the screen, so Present blanks what was there. With true
// they claim a blank screen, and cells that stay blank are not drawn.
void TextGrid::ClearTextBuffer(bool alsoShadow) {
  std::memset(characters_, ' ', sizeof(characters_));
  std::memset(attributes_, 0, sizeof(attributes_));
  if (alsoShadow) {
    std::memset(shadowCharacters_, ' ', sizeof(shadowCharacters_));
    std::memset(shadowAttributes_, 0, sizeof(shadowAttributes_));
  }
}

bool TextGrid::HasChanges() const {
  return std::memcmp(characters_, shadowCharacters_, sizeof(characters_)) != 0 ||
         std::memcmp(attributes_, shadowAttributes_, sizeof(attributes_)) != 0;
}

int TextGrid::Present(I_GUIGraphics& graphics, const Palette& palette) {
  // Held until the shadows are copied; otherwise a cell written after its comparison would be
  // recorded as shown without having been drawn.
  SysMutexLocker locker(mutex_);
  graphics.LockSurface();
  int drawn = 0;
  // No colour index is -1, so the first changed cell selects its colour.
  int lastIndex = -1;
  for (int y = 0; y < kGridRows; y++) {
    for (int x = 0; x < kGridColumns; x++) {
      int i = Index(x, y);
      if (characters_[i] == shadowCharacters_[i] && attributes_[i] == shadowAttributes_[i]) {
        continue;
      }
      int index = attributes_[i] & 0x7F;
      if (index != lastIndex) {
        graphics.SelectColor(palette.Get(index));
        lastIndex = index;
      }
      TextStyle style;
      style.invert = (attributes_[i] & kInvertBit) != 0 ? 1 : 0;
      // Cells are 8 x 8 pixels: cell (5, 2) is drawn at (40, 16).
      graphics.PutChar(characters_[i], ScreenPoint{x * 8, y * 8}, style);
      drawn++;
    }
  }
  graphics.Present();
  graphics.UnlockSurface();
  // This must follow the loop, which needs the old shadows to find the changes.
  std::memcpy(shadowCharacters_, characters_, sizeof(characters_));
  std::memcpy(shadowAttributes_, attributes_, sizeof(attributes_));
  return drawn;
}
