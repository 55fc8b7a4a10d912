// What the views show of the player: note names and octaves, instrument numbers and the
// blinking live queue markers.
#include "Views/PlayText.h"
#include "Player/Player.h"

#include <gtest/gtest.h>

#include <string>

TEST(PlayText, NoteNamesAndOctaves) {
  struct Case {
    int note;
    const char* name;
    const char* octave;
  } cases[] = {{0, "C ", "-2"},    {13, "C#", "-1"}, {24, "C ", " 0"},  {36, "C ", " 1"},
               {59, "B ", " 2"},   {70, "A#", " 3"}, {127, "G ", " 8"}, {0xFA, "A#", " 9"},
               {0xFF, "  ", "  "}, {-1, "  ", "  "}};
  for (const Case& c : cases) {
    EXPECT_STREQ(PlayText::NoteName(c.note).c_str(), c.name) << c.note;
    EXPECT_STREQ(PlayText::NoteOctave(c.note, false).c_str(), c.octave) << c.note;
  }
  // A muted channel shows dashes for its octave, and still its note's name.
  EXPECT_STREQ(PlayText::NoteOctave(40, true).c_str(), "--");
  EXPECT_STREQ(PlayText::NoteOctave(0xFF, true).c_str(), "  ");
  // Each text is its own: a view may keep the name while it asks for the octave.
  const ShortText name = PlayText::NoteName(1);
  const ShortText octave = PlayText::NoteOctave(1, false);
  EXPECT_STREQ(name.c_str(), "C#");
  EXPECT_STREQ(octave.c_str(), "-2");
}

TEST(PlayText, InstrumentsAreTwoHexDigits) {
  EXPECT_STREQ(PlayText::Instrument(1).c_str(), "01");
  EXPECT_STREQ(PlayText::Instrument(0x8F).c_str(), "8F");
  EXPECT_STREQ(PlayText::Instrument(0xFF).c_str(), "FF"); // a note without an instrument
  EXPECT_STREQ(PlayText::Instrument(-1).c_str(), "  ");   // no note yet
}

TEST(PlayText, LiveMarkersBlinkOnTheTimeSincePlaybackStarted) {
  struct Case {
    int state;
    bool muted;
    int32_t elapsed;
    const char* text;
  } cases[] = {
      {Player::QS_NONE, false, 0, " "},
      {Player::QS_START_AT_CHAIN_END, false, 0, ">"},
      {Player::QS_START_AT_CHAIN_END, true, 0, "-"},
      {Player::QS_START_AT_CHAIN_END, false, 249, ">"},
      {Player::QS_START_AT_CHAIN_END, false, 250, " "},
      {Player::QS_START_AT_CHAIN_END, false, 499, " "},
      {Player::QS_START_AT_CHAIN_END, false, 500, ">"},
      {Player::QS_START_AT_PHRASE_END, false, 71, ">"},
      {Player::QS_START_AT_PHRASE_END, false, 72, " "},
      {Player::QS_START_AT_PHRASE_END, true, 125, "-"},
      {Player::QS_START_NEXT_TICK, false, 36, ">"},
      {Player::QS_START_NEXT_TICK, false, 37, " "},
      {Player::QS_START_NEXT_TICK, false, 75, ">"},
      {Player::QS_STOP_AT_CHAIN_END, false, 249, "_"},
      {Player::QS_STOP_AT_CHAIN_END, true, 250, " "},
      {Player::QS_STOP_AT_CHAIN_END, true, 0, "_"}, // a stop marker ignores the mute
      {Player::QS_STOP_AT_PHRASE_END, false, 71, "_"},
      {Player::QS_STOP_AT_PHRASE_END, false, 72, " "},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(PlayText::LiveIndicator(c.state, c.muted, c.elapsed).c_str(), c.text)
        << "state " << c.state << " muted " << c.muted << " at " << c.elapsed << " ms";
  }
}
