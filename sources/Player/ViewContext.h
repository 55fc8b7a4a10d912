// The record the editing views of an open project share: their cursors and current items,
// and what the player is playing. One per open project, built by the application window
// after the project is loaded and before the player is initialised; the player and the views
// refer to it, none owns it.
// The cursor fields belong to the main thread. The play fields are written by the player on
// the render thread under the mixing lock and read by the views while they draw; each is an
// atomic word or byte, so a view may draw a position one tick old but never a torn one.
#pragma once

#include <atomic>

class Project;
class Song;

struct ViewContext {
  static constexpr int kChannelCount = 8;
  static constexpr unsigned char kNone = 0xFF;

  Project* project = nullptr;
  Song* song = nullptr;
  int songCursorChannel = 0; // 0-7
  int songCursorRow = 0;     // 0-21, on screen
  int songScrollOffset = 0;  // song row shown on the first screen row
  int chainCursorRow = 0;    // 0-15
  int chainCursorColumn = 0; // 0 phrase, 1 transpose
  int currentChain = 0;
  int currentPhrase = 0;
  int currentInstrument = 0;
  int currentTable = 0;
  int currentGroove = 0;
  int mixerChannel = 0; // 0-7

  // Written by the player.
  std::atomic<int> playMode{0}; // the mode the player was last started in
  std::atomic<int> songPlayRow[kChannelCount] = {};
  std::atomic<unsigned char> chainPlayed[kChannelCount] = {};
  std::atomic<int> chainPlayRow[kChannelCount] = {};
  std::atomic<unsigned char> phrasePlayed[kChannelCount] = {};
  std::atomic<int> phrasePlayStep[kChannelCount] = {};

  ViewContext() = default;
  ViewContext(Project* project_, Song* song_) : project(project_), song(song_) {}
  ViewContext(const ViewContext&) = delete;
  ViewContext& operator=(const ViewContext&) = delete;
};
