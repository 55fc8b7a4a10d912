// The status column the song and mixer views draw: the clip indicator, the buffer level, the
// battery when the system knows it (blinking while low) and the play time or blanks, drawn
// into a plain text grid. With no audio output the clip indicator is off and the time is 0.
#include "Views/StatusColumn.h"
#include "ClockSystem.h"
#include "GridWindow.h"
#include "UI/View.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class BlankView : public View {
public:
  using View::View;
  void DrawView() override {}
};

TEST(StatusColumn, ShowsTheBatteryOnlyWhenKnownAndBlinksItWhileLow) {
  struct Draw {
    const char* what;
    int battery;
    int level;
    bool showTime;
    // Rows 4-7 from column 35, five cells each: the characters, then the colour marks ('0' for
    // a cell not drawn).
    const char* text[4];
    const char* colors[4];
  } draws[] = {
      {"no battery",
       -1,
       7,
       true,
       {"---- ", "007% ", "00:00", "     "},
       {"11110", "11110", "11111", "00000"}},
      {"no battery, stopped",
       -1,
       100,
       false,
       {"---- ", "100% ", "     ", "     "},
       {"11110", "11110", "11111", "00000"}},
      {"battery at 90, not yet low",
       90,
       42,
       true,
       {"---- ", "042% ", "090  ", "00:00"},
       {"11110", "11110", "11100", "11111"}},
      {"low battery, first draw",
       89,
       42,
       false,
       {"---- ", "042% ", "089  ", "     "},
       {"11110", "11110", "ddd00", "11111"}},
      {"low battery, second draw",
       89,
       42,
       true,
       {"---- ", "042% ", "089  ", "00:00"},
       {"11110", "11110", "33300", "11111"}},
  };
  ClockSystem clock;
  System* previous = System::GetInstance();
  System::Install(&clock);
  StatusColumn status;
  for (const Draw& draw : draws) {
    GridWindow window;
    BlankView view(window, nullptr);
    clock.battery = draw.battery;
    status.Draw(view, draw.level, draw.showTime);
    for (int row = 0; row < 4; row++) {
      EXPECT_EQ(window.Text(StatusColumn::kColumn, 4 + row, 5), draw.text[row])
          << draw.what << ", row " << 4 + row;
      EXPECT_EQ(window.Colors(StatusColumn::kColumn, 4 + row, 5), draw.colors[row])
          << draw.what << ", row " << 4 + row;
    }
  }
  System::Install(previous);
}

} // namespace
