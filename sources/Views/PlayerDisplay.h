// What the views show of the player, read from its records on the main thread: the note
// display's channels (last note, instrument of the last step, mute) and the blinking live
// queue markers of the song and chain views. The engine keeps only numbers and times; the
// texts and the blink timing are the views'. Main thread.
#pragma once

#include "Model/Song/SongLimits.h"
#include "UI/View.h"

#include <cstdint>

namespace PlayerDisplay {

// The note display's view of every channel (View::DrawNoteDisplay): the player mixer's last
// note (none after the note stopped), the instrument byte of the step that last started a
// note, and the mute.
void ReadChannelNotes(ChannelNoteInfo (&channels)[SONG_CHANNEL_COUNT]);

// The marker of a live queue state (Player::QueueState), blinking on the milliseconds since
// playback started: '>' for a queued start ('-' when the channel is muted), '_' for a queued
// stop, each visible for the first part of its period (250 of 500 ms at the end of a chain,
// 72 of 125 ms at the end of a phrase, 37 of 75 ms for the next tick); ' ' while invisible
// and when nothing is queued.
char LiveIndicator(int queueState, bool muted, int32_t elapsedMilliseconds);

// The same for a channel now: its queue state and mute, and the time from the last start to
// the last tick as the player recorded them.
char LiveIndicator(int channel);

} // namespace PlayerDisplay
