// The record the editing views of an open project share: their cursors and current items,
// and, beside them, the player's record of what it plays. One per open project, built by the
// application window after the project is loaded and deleted when it is closed; the views
// refer to it, none owns it.
// Main thread. The cursor fields belong to the views; the play record belongs to the player,
// which writes it on the render thread, so views only read it (a position may be one tick
// old, never torn).
#pragma once

#include "Player/PlayPosition.h"
#include "Player/Player.h"

class Project;
class ProjectJournal;
class Song;

struct ViewContext {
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
  // The open project's undo journal (the window's); it knows whether there are unsaved
  // changes and is told of each save.
  ProjectJournal* journal = nullptr;

  // What the player plays (read only).
  const PlayPosition& play;

  // The play record is the player's own unless a test hands another.
  ViewContext(Project* project_, Song* song_,
              const PlayPosition& play_ = Player::GetInstance()->GetPosition())
      : project(project_), song(song_), play(play_) {}
  ViewContext(const ViewContext&) = delete;
  ViewContext& operator=(const ViewContext&) = delete;

  // The song row under the song cursor: its screen row plus the scroll offset.
  int SongRow() const { return songCursorRow + songScrollOffset; }

  // Where a start from the cursor begins (Player::Start, OnStartButton).
  Player::StartPoint StartPoint() const {
    Player::StartPoint point;
    point.songRow = SongRow();
    point.channel = songCursorChannel;
    point.chainRow = chainCursorRow;
    return point;
  }
};
