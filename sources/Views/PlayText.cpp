// The texts of what plays. Main thread.
#include "Views/PlayText.h"

#include "Player/Player.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Turns note numbers, instrument bytes and live queue states into small texts returned by value,
// so the callers share no buffer. A note is split over two functions that use the same limits: the
// remainder by 12 picks the name and the quotient gives the octave, so both go blank together.
const char* const kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                    "F#", "G ", "G#", "A ", "A#", "B "};

ShortText Two(char first, char second) {
  ShortText text;
  text.text[0] = first;
  text.text[1] = second;
  return text;
}

// True when the time falls in the visible part of the period.
bool Visible(int32_t elapsed, int32_t period, int32_t lastVisible) {
  // The bound is inclusive: with period 500 and last visible 249, an elapsed time of 749 still
  // shows and 750 does not.
  return elapsed % period <= lastVisible;
}

} // namespace

namespace PlayText {

ShortText NoteName(int note) {
  if (note < 0 || note >= 0xFF) {
    return Two(' ', ' ');
  }
  return Two(kNoteNames[note % 12][0], kNoteNames[note % 12][1]);
}

ShortText NoteOctave(int note, bool muted) {
  if (note < 0 || note >= 0xFF) {
    return Two(' ', ' ');
  }
  if (muted) {
    return Two('-', '-');
  }
  const int octave = note / 12 - 2;
  const int magnitude = std::abs(octave);
  // The clamp keeps the octave to one digit: note 60 gives 3, while note 144 gives 10 and shows as
  // 9.
  return Two(octave < 0 ? '-' : ' ', static_cast<char>('0' + (magnitude > 9 ? 9 : magnitude)));
}

ShortText Instrument(int instrument) {
  if (instrument < 0) {
    return Two(' ', ' ');
  }
  ShortText text;
  std::snprintf(text.text, sizeof(text.text), "%02X", instrument & 0xFF);
  return text;
}

ShortText LiveIndicator(int queueState, bool muted, int32_t elapsed) {
  bool visible = false;
  char marker = ' ';
  switch (queueState) {
  case Player::QS_START_AT_CHAIN_END:
    visible = Visible(elapsed, 500, 249);
    marker = muted ? '-' : '>';
    break;
  case Player::QS_START_AT_PHRASE_END:
    visible = Visible(elapsed, 125, 71);
    marker = muted ? '-' : '>';
    break;
  case Player::QS_START_NEXT_TICK:
    visible = Visible(elapsed, 75, 36);
    marker = muted ? '-' : '>';
    break;
  case Player::QS_STOP_AT_CHAIN_END:
    visible = Visible(elapsed, 500, 249);
    marker = '_';
    break;
  case Player::QS_STOP_AT_PHRASE_END:
    visible = Visible(elapsed, 125, 71);
    marker = '_';
    break;
  default:
    break;
  }
  ShortText text;
  // Only the first character is set; the zeros from the initializer end the text.
  text.text[0] = visible ? marker : ' ';
  return text;
}

} // namespace PlayText
