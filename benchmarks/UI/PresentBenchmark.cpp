// What presenting the text grid costs: a full redraw of the 1200 cells (after a view switch),
// a typical edit (one changed row), and an unchanged grid, drawn into the picture in memory.
#include "UI/I_GUIGraphics.h"
#include "UI/PixelScreen.h"
#include "UI/TextGrid.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Forwards the presentation to the picture, as the SDL window does before it copies bands.
class ScreenGraphics : public I_GUIGraphics {
public:
  explicit ScreenGraphics(PixelScreen& screen) : screen_(screen) {}
  void FillBackground(RGBColor color) override { screen_.FillBackground(color); }
  void SelectColor(RGBColor color) override { screen_.SelectColor(color); }
  void EraseRect(ScreenRect rect) override { screen_.EraseRect(rect); }
  void PutString(const char* text, ScreenPoint point, const TextStyle& style) override {
    screen_.PutString(text, point, style);
  }
  void PutChar(char c, ScreenPoint point, const TextStyle& style) override {
    screen_.PutChar(c, point, style);
  }
  ScreenRect GetScreenRect() override { return ScreenRect{0, 0, 320, 240}; }
  void RequestRepaint() override {}
  void LockSurface() override {}
  void UnlockSurface() override {}
  void Present() override { screen_.ClearDirty(); }

private:
  PixelScreen& screen_;
};

void Fill(TextGrid& grid, char first) {
  for (int y = 0; y < kGridRows; y++) {
    grid.SetColorIndex(static_cast<ColorIndex>(y % 10));
    char line[kGridColumns + 1];
    for (int x = 0; x < kGridColumns; x++) {
      line[x] = static_cast<char>(first + (x + y) % 40);
    }
    line[kGridColumns] = '\0';
    grid.PutString(line, ScreenPoint{0, y}, TextStyle{static_cast<uint8_t>(y == 12)});
  }
}

void BM_FullRedraw(benchmark::State& state) {
  auto screen = std::make_unique<PixelScreen>(true, RGBColor{}, RGBColor{});
  ScreenGraphics graphics(*screen);
  TextGrid grid;
  Palette palette;
  for (auto _ : state) {
    grid.ClearTextBuffer(true);
    Fill(grid, '0');
    benchmark::DoNotOptimize(grid.Present(graphics, palette));
  }
  state.SetItemsProcessed(state.iterations() * TextGrid::kCellCount);
}
BENCHMARK(BM_FullRedraw);

void BM_OneRowChanged(benchmark::State& state) {
  auto screen = std::make_unique<PixelScreen>(true, RGBColor{}, RGBColor{});
  ScreenGraphics graphics(*screen);
  TextGrid grid;
  Palette palette;
  Fill(grid, '0');
  grid.Present(graphics, palette);
  int flip = 0;
  for (auto _ : state) {
    // A view rewrites the whole grid; only one row differs from the last presentation.
    Fill(grid, '0');
    grid.PutString(flip++ % 2 == 0 ? "0123456789" : "9876543210", ScreenPoint{10, 5},
                   TextStyle{0});
    benchmark::DoNotOptimize(grid.Present(graphics, palette));
  }
}
BENCHMARK(BM_OneRowChanged);

void BM_Unchanged(benchmark::State& state) {
  auto screen = std::make_unique<PixelScreen>(true, RGBColor{}, RGBColor{});
  ScreenGraphics graphics(*screen);
  TextGrid grid;
  Palette palette;
  Fill(grid, '0');
  grid.Present(graphics, palette);
  for (auto _ : state) {
    Fill(grid, '0');
    benchmark::DoNotOptimize(grid.Present(graphics, palette));
  }
}
BENCHMARK(BM_Unchanged);

} // namespace
