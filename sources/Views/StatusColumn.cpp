// The status column. Main thread, drawing under the grid's mutex.
#include "Views/StatusColumn.h"

#include "Audio/PlayerMixer.h"
#include "Player/Player.h"
#include "System/System.h"
#include "UI/View.h"
#include "UI/ViewLayout.h"

#include <cstdio>

namespace {

// Draws downward from the anchor row with a running row counter, so the play time sits one row
// higher when there is no battery reading; the blink flag is the only state kept between calls.
constexpr int kLowBattery = 90;

} // namespace

void StatusColumn::Draw(View& view, int bufferLevel, bool showTime) {
  const int x = kColumn;
  int row = ViewLayout::kAnchorRow;
  view.SetColor(COLOR_FOREGROUND);
  view.DrawString(x, row++, PlayerMixer::GetInstance()->Clipped() ? "clip" : "----", TextStyle{});

  char text[16];
  std::snprintf(text, sizeof(text), "%3.3d%%", bufferLevel);
  view.DrawString(x, row++, text, TextStyle{});

  System* system = System::GetInstance();
  const int battery = system != nullptr ? system->GetBatteryLevel() : -1;
  // A missing System also gives -1, and then no battery row is taken up.
  if (battery >= 0) {
    std::snprintf(text, sizeof(text), "%3.3d", battery);
    if (battery < kLowBattery) {
      blink_ = !blink_;
      view.SetColor(COLOR_HICOLOR2);
      view.DrawString(x, row, text, TextStyle{static_cast<uint8_t>(blink_ ? 1 : 0)});
      view.SetColor(COLOR_FOREGROUND);
    } else {
      view.DrawString(x, row, text, TextStyle{});
    }
    row++;
  }
  if (!showTime) {
    view.DrawString(x, row, "     ", TextStyle{});
    return;
  }
  const int seconds = static_cast<int>(Player::GetInstance()->GetPlayTime());
  // Minutes wrap at 100 to keep the text five characters wide like the blanks above: 6005 seconds
  // shows as 00:05.
  std::snprintf(text, sizeof(text), "%2.2d:%2.2d", (seconds / 60) % 100, seconds % 60);
  view.DrawString(x, row, text, TextStyle{});
}
