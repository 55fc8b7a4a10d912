// The SDL window under the dummy video driver: the scaled window, incremental presentation,
// and a golden capture of a pattern drawn through the window classes and captured with the
// program's own capture code.
#include "Platform/Posix/UnixFileSystem.h"
#include "Platform/SDLEventManager.h"
#include "Platform/SDLGUIWindowImp.h"
#include "PngRead.h"
#include "System/Config.h"
#include "UI/GUIWindow.h"
#include "UI/Palette.h"
#include "UI/ScreenCapture.h"
#include "UI/TextGrid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// A window that shows a text grid in the configured colours and nothing else, so the tests
// see only what they draw.
class GridWindow : public GUIWindow {
public:
  // The palette is read before the background is filled, and only here, so colour keys must be set
  // before the window is made.
  explicit GridWindow(I_GUIWindowImp* imp) : GUIWindow(imp) {
    palette_.ReadConfig();
    FillBackground(palette_.Get(COLOR_BACKGROUND));
    RequestRepaint();
  }
  void Paint() override { grid_.Present(GetImp(), palette_); }
  void ProcessEvent(WindowEvent&) override {}
  TextGrid* GetTextGrid() override { return &grid_; }

private:
  Palette palette_;
  TextGrid grid_;
};

// Sets a key the way a command line would, as key=value behind a program name. ProcessArguments
// takes writable strings, hence the local array and data().
void SetKey(const char* key, const char* value) {
  std::string argument = std::string(key) + "=" + value;
  char program[] = "test";
  char* argv[] = {program, argument.data()};
  Config::GetInstance()->ProcessArguments(2, argv);
}

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The event manager has to be initialised before a window is created.
    ASSERT_TRUE(SDLEventManager::GetInstance()->Init());
    if (FileSystem::GetInstance() == nullptr) {
      FileSystem::Install(new UnixFileSystem());
    }
  }
  std::unique_ptr<GridWindow> MakeWindow(const char* multiplier) {
    // Set first, because the window takes its multiplier from the configuration when it is
    // constructed.
    SetKey("SCREENMULT", multiplier);
    WindowParams params;
    return std::make_unique<GridWindow>(new SDLGUIWindowImp(params));
  }
  // The cast holds because MakeWindow gives each window this implementation.
  static SDLGUIWindowImp& Imp(GridWindow& window) {
    return static_cast<SDLGUIWindowImp&>(window.GetImp());
  }
};

uint32_t SurfacePixel(SDL_Surface* surface, int x, int y) {
  SDL_LockSurface(surface);
  // Rows are stepped by the pitch, which counts bytes and can be larger than the visible width.
  const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
  uint32_t value = 0;
  std::memcpy(&value, row + x * surface->format->BytesPerPixel,
              surface->format->BytesPerPixel);
  SDL_UnlockSurface(surface);
  uint8_t r, g, b;
  // Converts from the surface's own format to 0xRRGGBB, so the result can be compared with the
  // logical screen's pixels.
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  return static_cast<uint32_t>(r) << 16 | g << 8 | b;
}

// A grid that uses every glyph, every palette entry and inverse video.
void DrawPattern(TextGrid& grid) {
  for (int code = 0; code < 128; code++) {
    // Code 0 would end the string, so a space takes its place.
    char text[2] = {static_cast<char>(code == 0 ? ' ' : code), 0};
    grid.SetColorIndex(static_cast<ColorIndex>(code % 10));
    // 32 codes to a row, from column 4 and row 2. Code 65 lands in column 5, row 4, with colour 5.
    grid.PutString(text, ScreenPoint{code % 32 + 4, code / 32 + 2}, TextStyle{0});
  }
  // One row for each palette entry, normal and inverse. The last text ends in column 37 of 40.
  for (int index = 0; index < 10; index++) {
    grid.SetColorIndex(static_cast<ColorIndex>(index));
    grid.PutString("Velmora", ScreenPoint{2, 8 + index}, TextStyle{0});
    grid.PutString("INVERSE", ScreenPoint{12, 8 + index}, TextStyle{1});
    grid.PutString("0123456789abcdef", ScreenPoint{22, 8 + index}, TextStyle{0});
  }
  grid.SetColorIndex(COLOR_CURSOR);
  // 51 characters from column 0, so 11 lie beyond the 40 columns; the golden files fix what
  // becomes of them.
  grid.PutString("A string that runs past the last column of the grid", ScreenPoint{0, 20},
                 TextStyle{0});
  grid.SetColorIndex(COLOR_FOREGROUND);
  grid.PutString("\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19", ScreenPoint{15, 24}, TextStyle{0});
  // The very last cell of the 40 by 30 grid.
  grid.PutString("\x7f", ScreenPoint{39, 29}, TextStyle{0});
}

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST_F(WindowTest, ScreenMultiplierScalesIntoAWindowThatFitsIt) {
  std::unique_ptr<GridWindow> window = MakeWindow("2");
  SDLGUIWindowImp& imp = Imp(*window);
  ASSERT_TRUE(imp.HasWindow());
  EXPECT_EQ(imp.GetMultiplier(), 2);
  int width = 0, height = 0;
  SDL_GetWindowSize(imp.GetSDLWindow(), &width, &height);
  // The logical screen of 320 by 240, doubled.
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  window->GetTextGrid()->SetColorIndex(COLOR_CURSOR);
  window->GetTextGrid()->PutString("\x09", ScreenPoint{39, 29}, TextStyle{0});
  window->Paint();
  SDL_Surface* surface = SDL_GetWindowSurface(imp.GetSDLWindow());
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, 640);
  // The last cell's filled box reaches the bottom right of the surface, each logical pixel
  // covering 2x2 surface pixels.
  const PixelScreen& screen = imp.GetScreen();
  // Cells are 8 pixels wide and high, so column 39 starts at 312 and row 29 at 232.
  for (int y = 232; y < 240; y++) {
    for (int x = 312; x < 320; x++) {
      // Visits the four surface pixels of one logical pixel. For (319, 239) and d = 3 that is
      // (639, 479), the last one on the surface.
      for (int d = 0; d < 4; d++) {
        ASSERT_EQ(SurfacePixel(surface, 2 * x + d % 2, 2 * y + d / 2), screen.Pixel(x, y))
            << x << "," << y;
      }
    }
  }
}

TEST_F(WindowTest, MultipliersOutsideTheRangeAreClamped) {
  // The temporary window lives until the end of the statement, so the reference taken from it
  // stays valid for the call. The allowed range is 1 to 16.
  EXPECT_EQ(Imp(*MakeWindow("0")).GetMultiplier(), 1);
  EXPECT_EQ(Imp(*MakeWindow("-3")).GetMultiplier(), 1);
  EXPECT_EQ(Imp(*MakeWindow("1000")).GetMultiplier(), 16);
}

TEST_F(WindowTest, PresentingAnUnchangedGridDrawsNothing) {
  std::unique_ptr<GridWindow> window = MakeWindow("1");
  SDLGUIWindowImp& imp = Imp(*window);
  // Painting the empty grid first gets the initial full presentation out of the way, so the counts
  // below come from the text.
  window->Paint();
  TextGrid& grid = *window->GetTextGrid();
  grid.PutString("HELLO", ScreenPoint{1, 1}, TextStyle{0});
  window->Paint();
  long glyphs = imp.GetScreen().GetGlyphsDrawn();
  long bands = imp.GetBandsPresented();
  // Counted since the window was made, so the empty grid must have drawn no glyphs.
  EXPECT_EQ(glyphs, 5);
  // Views rewrite the whole grid on every redraw; only changes reach the picture and the
  // window.
  grid.ClearTextBuffer(false);
  // The same text is back before the next Paint. What counts is the content at that moment, not
  // how often cells were written in between.
  grid.PutString("HELLO", ScreenPoint{1, 1}, TextStyle{0});
  window->Paint();
  EXPECT_EQ(imp.GetScreen().GetGlyphsDrawn(), glyphs);
  EXPECT_EQ(imp.GetBandsPresented(), bands);
  // One changed cell copies one band.
  grid.PutString("J", ScreenPoint{1, 1}, TextStyle{0});
  window->Paint();
  // Only H became J; the other four letters are not drawn again.
  EXPECT_EQ(imp.GetScreen().GetGlyphsDrawn(), glyphs + 1);
  EXPECT_EQ(imp.GetBandsPresented(), bands + 1);
}

TEST_F(WindowTest, PatternCaptureMatchesTheGoldenFiles) {
  // Must come before MakeWindow, as the background is filled in the window's constructor.
  SetKey("BACKGROUND", "1D0A1F");
  std::unique_ptr<GridWindow> window = MakeWindow("1");
  DrawPattern(*window->GetTextGrid());
  window->Paint();

  std::string golden = std::string(VELMORA_TEST_DATA_DIR) + "/ui/pattern";
  // The variable is tested for null first, since a string can't be built from a null pointer. Only
  // the exact value 1 rewrites the golden files.
  bool update = std::getenv("VELMORA_UPDATE_GOLDEN") != nullptr &&
                std::string(std::getenv("VELMORA_UPDATE_GOLDEN")) == "1";
  // The process id keeps test runs at the same time from overwriting each other's files. In update
  // mode the output goes straight over the golden files.
  std::string base = update ? golden : "pattern-" + std::to_string(getpid());
  const PixelScreen& screen = Imp(*window).GetScreen();
  ASSERT_TRUE(ScreenCapture::WriteText(*window->GetTextGrid(), (base + ".txt").c_str()));
  ASSERT_TRUE(
      ScreenCapture::WritePng(screen.Pixels(), kScreenWidth, kScreenHeight, (base + ".png").c_str()));
  if (update) {
    // Leaves the test here. Going on would compare the golden files with themselves and then
    // delete them below.
    GTEST_SKIP() << "golden files rewritten";
  }
  EXPECT_EQ(ReadText(base + ".txt"), ReadText(golden + ".txt"));
  int width, height, goldenWidth, goldenHeight;
  // Compares decoded pixels and not file bytes, so a different PNG compression makes no
  // difference.
  std::vector<uint32_t> pixels = ReadCapturePng(base + ".png", width, height);
  std::vector<uint32_t> expected = ReadCapturePng(golden + ".png", goldenWidth, goldenHeight);
  // Sizes are checked before the pixels, as pictures of different shape can hold equally many.
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 240);
  ASSERT_EQ(goldenWidth, 320);
  ASSERT_EQ(goldenHeight, 240);
  EXPECT_EQ(pixels, expected);
  // A failed comparison above still reaches this point, so the captures are removed then too; only
  // a fatal assertion leaves them on disk.
  std::remove((base + ".txt").c_str());
  std::remove((base + ".png").c_str());
}
