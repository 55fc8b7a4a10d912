/*
 * Splits a note number by twelve into a name and an octave, as fixed-size strings.
 */
#include "UI/NoteText.h"

namespace {

const char kNames[12][3] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};

} // namespace

NoteText NoteText::Of(int note) {
  // The mask makes negative input a valid table index: -1 becomes 255.
  int v = note & 0xFF;
  NoteText text;
  text.name[0] = kNames[v % 12][0];
  text.name[1] = kNames[v % 12][1];
  text.name[2] = '\0';
  // For 61 the name index is 1 and the octave 61 / 12 - 2 = 3, giving "C# 3".
  int octave = v / 12 - 2;
  int magnitude = octave < 0 ? -octave : octave;
  text.octave[0] = octave < 0 ? '-' : ' ';
  text.octave[1] = static_cast<char>('0' + (magnitude > 9 ? 9 : magnitude));
  text.octave[2] = '\0';
  text.full[0] = text.name[0];
  text.full[1] = text.name[1];
  text.full[2] = text.octave[0];
  text.full[3] = text.octave[1];
  text.full[4] = '\0';
  return text;
}
