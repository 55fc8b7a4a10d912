// While a song plays, the song, chain and phrase views redraw only what playback changes: the
// play markers, the song view's status column and the note display. The application window
// runs on an implementation that records every cell it is asked to draw, over a project
// written in code, its song played by pulling ticks from the offline output (the player's
// notices reach the window at once); the cells drawn between ticks must all lie in those
// places, and some must be drawn.
#include "Audio/Audio.h"
#include "Audio/AudioSettings.h"
#include "Audio/PulledAudioOut.h"
#include "Model/Persistency/PersistencyService.h"
#include "Player/Player.h"
#include "ProjectFixtures.h"
#include "System/FileSystem/Path.h"
#include "UI/I_GUIWindowImp.h"
#include "UI/View.h"
#include "Views/AppWindow.h"
#include "Views/ViewContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

namespace {

class CellRecorder : public I_GUIWindowImp {
public:
  void FillBackground(RGBColor) override {}
  void SelectColor(RGBColor) override {}
  void EraseRect(ScreenRect) override {}
  void PutString(const char*, ScreenPoint, const TextStyle&) override {}
  void PutChar(char, ScreenPoint point, const TextStyle&) override {
    cells.insert({point.x / 8, point.y / 8});
  }
  ScreenRect GetScreenRect() override { return ScreenRect{0, 0, 320, 240}; }
  void RequestRepaint() override {}
  void LockSurface() override {}
  void UnlockSurface() override {}
  void Present() override {}
  void PostEvent(const WindowEvent&) override {}
  void FillRect(ScreenRect) override {}

  std::set<std::pair<int, int>> cells; // (column, row)
};

PulledAudioOut& Output() {
  fixtures::InstallServices();
  static Audio audio{AudioSettings{}};
  static PulledAudioOut* out = nullptr;
  if (out == nullptr) {
    out = new PulledAudioOut();
    audio.Insert(out);
    Audio::Install(&audio);
  }
  return *out;
}

// Four channels playing two rows of a chain of two phrases, a note every second step.
void WriteSong(const std::string& folder) {
  ASSERT_TRUE(fixtures::WriteProjectFolder(
      folder, {fixtures::SampleFile{"saw.wav", fixtures::Saw(2000, 100), 1, 44100, 16}}));
  std::unique_ptr<Project> project = fixtures::OpenProject(folder);
  ASSERT_NE(project, nullptr);
  fixtures::SongWriter song(*project);
  song.Param(0, "sample", 0).ChainRow(0, 0, 0).ChainRow(0, 1, 1);
  for (int step = 0; step < 16; step += 2) {
    song.Step(0, step, 60 + step, 0).Step(1, step, 48 + step, 0);
  }
  for (int channel = 0; channel < 4; channel++) {
    song.Cell(0, channel, 0).Cell(1, channel, 0);
  }
  ASSERT_TRUE(PersistencyService::GetInstance()->Save(Path(folder + "/mofusav.dat")).Succeeded());
  fixtures::CloseProject(project);
}

bool NoteDisplay(int x, int y) {
  return y >= 27 && y <= 29 && x >= 10 && x < 34;
}

struct ViewCase {
  const char* name;
  ViewType type;
  // The cells playback may change besides the note display.
  std::function<bool(int x, int y)> allowed;
};

} // namespace

TEST(PlaybackDrawTest, WhileTheSongPlaysOnlyMarkersStatusAndNotesAreDrawn) {
  PulledAudioOut& out = Output();
  fixtures::TempFolder folder("velmora-draw");
  const std::string project = folder.Sub("mofu_Draw");
  WriteSong(project);
  // The window's project selection lists the root while the window is built.
  Path::SetAlias("root", folder.Path().c_str());

  const ViewCase cases[] = {
      {"song", VIEW_SONG,
       [](int x, int y) {
         const bool marker = x >= 9 && x <= 30 && (x - 9) % 3 == 0 && y >= 4 && y < 26;
         const bool status = x >= 35 && y >= 4 && y <= 7;
         return marker || status;
       }},
      {"chain", VIEW_CHAIN, [](int x, int y) { return x == 9 && y >= 4 && y < 20; }},
      {"phrase", VIEW_PHRASE, [](int x, int y) { return x == 9 && y >= 4 && y < 20; }},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* imp = new CellRecorder();
    AppWindow window(imp);
    window.LoadProject(Path(project));
    ASSERT_NE(window.GetProject(), nullptr);
    int32_t type = c.type;
    ViewMessage message{VM_SWITCH_VIEW, &type};
    window.Update(*window.GetCurrentView(), &message);
    Player::GetInstance()->OnSongStartButton(0, 0, 0, false, false);
    // The first ticks draw the markers and notes where there were none.
    for (int tick = 0; tick < 12; tick++) {
      out.RenderTick();
      window.Paint();
    }
    imp->cells.clear();
    // Two chains of two phrases: the markers move over every row and step.
    for (int tick = 0; tick < 2 * 32 * 6; tick++) {
      out.RenderTick();
      window.Paint();
    }
    int markers = 0;
    for (const auto& cell : imp->cells) {
      EXPECT_TRUE(NoteDisplay(cell.first, cell.second) || c.allowed(cell.first, cell.second))
          << "cell " << cell.first << "," << cell.second << " drawn while playing";
      markers += c.allowed(cell.first, cell.second) ? 1 : 0;
    }
    EXPECT_GT(markers, 1) << "the markers did not move";
    window.CloseProject(false);
  }
}
