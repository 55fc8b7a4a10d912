// The project the real-time tests play: a folder with generated samples and a saved song of
// five channels that uses several loop modes, an 8-bit and a stereo sample at other rates,
// the filter, feedback, a table with an arpeggio and retriggers, a groove, delays, kills, a
// hop and tempo changes, so that every tick differs and the tick length changes while it
// plays. Main thread, while no playback runs.
#pragma once

#include <string>

namespace realtimetest {

// Writes the project folder (samples and "mofusav.dat"); false when it cannot be written.
bool WriteRealTimeSong(const std::string& folder);

} // namespace realtimetest
