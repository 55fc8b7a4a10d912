// The texts that the views show for what plays: a channel's note name and octave, the
// instrument of its last step, and the blinking live queue marker of the song view. Each is
// returned by value as a small fixed text, so a view may keep several at once. Main thread.
#pragma once

#include <cstdint>

// At most three characters and their terminator.
struct ShortText {
  char text[4] = {0, 0, 0, 0};
  const char* c_str() const { return text; }
};

namespace PlayText {

// The note's name, two characters: "C ", "C#" … "B "; two blanks for no note (0xFF, or any
// value outside 0-255).
ShortText NoteName(int note);
// The note's octave with its sign, two characters: note 0 gives "-2", 24 gives " 0"; "--"
// for a muted channel; two blanks for no note. Notes above 0x8B (octave 10 and up, which only
// raw starts give) show as 9.
ShortText NoteOctave(int note, bool muted);
// An instrument byte as two upper-case hex digits ("0A", "FF"); two blanks for none (-1).
ShortText Instrument(int instrument);

// The song view's marker of a channel's live queue (Player::QueueState), blinking on the
// milliseconds since playback started: ">" for a queued start ("-" when the channel is
// muted), "_" for a queued stop, each visible for part of its period (500 ms for the ends of
// chains, 125 ms for the ends of phrases, 75 ms for the next tick); " " when invisible or
// when nothing is queued.
ShortText LiveIndicator(int queueState, bool muted, int32_t elapsedMilliseconds);

} // namespace PlayText
