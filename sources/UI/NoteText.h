// The text of a note number as every view shows it: two characters of name ("C ", "C#", ...
// "B ") and two of octave (octave = note / 12 - 2: a blank and the digit, or "-" and the
// digit below 0), so 60 reads "C  3" and 0 reads "C -2". Returned by value: a caller may keep
// as many as it likes.
#pragma once

#include <cstdint>

struct NoteText {
  char name[3];
  char octave[3];
  // Name and octave together, four characters.
  char full[5];

  // Of the low byte of the value. Octaves above 9 (notes from 0x8C on, which no phrase
  // holds) show as 9, so the text keeps its four cells.
  static NoteText Of(int note);
};
