// The sequencer: walks the song grid, chains and phrases of the eight channels one tick at a
// time, starts and stops instruments through the player mixer, runs the phrase commands and
// the per-channel table players, and reports what it plays in its own PlayPosition record.
// It reads nothing of the views: a start from the cursor is given its start point.
// Update (one tick) runs on the render thread inside the mixing lock; Init, Close, Start,
// Stop and the buttons on the main thread (Start and Stop take the mixing lock themselves;
// the queue requests are single words the next tick reads). Observers get a PlayerNotice on
// the thread that caused the event: the render thread for ticks and for a "STOP" command, the
// main thread for starts and stops. The application window takes them through a relay that
// hands them on on the main thread.
#pragma once

#include "Foundation/Observable.h"
#include "Foundation/T_Singleton.h"
#include "Model/Song/SongLimits.h"
#include "Player/PlayPosition.h"
#include "Player/TablePlayback.h"
#include "System/AudioEvent.h"

#include <atomic>
#include <cstdint>
#include <string>

class I_Instrument;
class PlayerMixer;
class Project;
class Song;

class Player : public T_Singleton<Player>, public Observable, public AudioEventObserver {
public:
  enum PlayMode { PM_SONG = 0, PM_CHAIN = 1, PM_PHRASE = 2, PM_LIVE = 3 };
  enum SequencerMode { SM_SONG = 0, SM_LIVE = 1 };
  enum QueueState {
    QS_NONE = 0,
    QS_START_AT_CHAIN_END = 1,
    QS_START_AT_PHRASE_END = 2,
    QS_STOP_AT_CHAIN_END = 3,
    QS_STOP_AT_PHRASE_END = 4,
    QS_START_NEXT_TICK = 5,
  };

  // Where a start from the cursor begins: the song row (the song cursor's screen row plus
  // the scroll offset), the channel that plays in chain and phrase mode (the song cursor's
  // column) and the chain row it starts at (the chain cursor's row).
  struct StartPoint {
    int songRow = 0;
    int channel = 0;
    int chainRow = 0;
  };

  // Binds the player to a project, installs the sample engine, opens the mixing graph and
  // starts the output: ticks run from here on, also while stopped. False when the graph
  // could not be initialised ("Failed to initialize audio").
  bool Init(Project* project);
  // Stops the output and takes the graph apart; the player forgets the project.
  void Close();

  // Starts playback in a play mode from the start point, or (fromLastStart) in song mode
  // from the row the last song start began at, whatever the point says.
  void Start(int mode, const StartPoint& from, bool fromLastStart = false);
  void Stop();

  // START in the chain, phrase, instrument, table, groove, mixer and project views.
  void OnStartButton(int mode, const StartPoint& from, bool fromLastStart = false);
  // START in the song view and the queue commands: start, stop and queue channels at the
  // song row (the cursor's).
  void OnSongStartButton(int songRow, int firstChannel, int lastChannel, bool stop, bool immediate);

  void SetSequencerMode(int mode);
  int GetSequencerMode() const { return sequencerMode_; }
  bool IsRunning() const { return running_; }
  int GetPlayMode() const { return playMode_; }

  bool IsChannelPlaying(int channel);
  void SetChannelMute(int channel, bool muted);
  bool IsChannelMuted(int channel);

  // Live mode's queue of a channel (QueueState), the queued song row and chain row.
  int GetQueueState(int channel) const { return queueState_[channel]; }
  int GetQueuedRow(int channel) const { return queuedRow_[channel]; }
  int GetQueuedChainRow(int channel) const { return queuedChainRow_[channel]; }

  // What plays; the player is its only writer.
  const PlayPosition& GetPosition() const { return position_; }

  // Seconds of output since playback started.
  double GetPlayTime();

  // Pre-listen of a WAV file on bus 8 (PlayerMixer::StartStreaming); false with the reason
  // when the file does not play.
  bool StartStreaming(const char* path, std::string* reason = nullptr);
  void StopStreaming();

  // The output's settings, for the project view.
  std::string GetAudioAPI();
  std::string GetAudioDevice();
  int GetAudioBufferSize();
  int GetAudioRequestedBufferSize();
  int GetAudioPreBufferCount();

  // One tick: the player mixer's notification.
  void OnNotify(const AudioEvent& event) override;

  // Times the channel has gone back to the start of the block of chains it loops, since
  // playback started (song mode). The headless renderer ends a pass when every channel still
  // playing has looped.
  int GetLoopCount(int channel) const { return loopCount_[channel]; }
  int GetKillCountdown(int channel) const { return killCountdown_[channel]; }
  int GetTriggerCountdown(int channel) const { return triggerCountdown_[channel]; }
  const TablePlayback& GetTablePlayback(int channel) const { return tables_[channel]; }
  Project* GetProject() const { return project_; }

private:
  friend class T_Singleton<Player>;
  Player();

  void StartLocked(int mode, const StartPoint& from, bool fromLastStart);
  void StopLocked();
  void Notify(int event);

  void ProcessSequence();
  void PlayStep(int channel, int step);
  void NextChainStep(int channel, int step);
  void NextSongRow(int channel, int step);
  void StartChannel(int channel, int row, int chainRow, int step);
  bool FindSongStartRow(int channel, int& row, int chainRow);
  void TriggerNote(int channel);
  void ProcessCommands();
  bool ProcessPlayerCommand(int channel, uint32_t command, uint16_t parameter);
  void ProcessLiveQueue();
  void ProcessTableTick();
  // A table step of the channel; a "KILL" it meets sets the channel's countdown.
  void StepTable(int channel, int& retriggerOffset);
  void SetKill(int channel, int countdown);

  // Song access; rows and chain rows outside the grid read as empty.
  unsigned char Cell(int row, int channel) const;
  unsigned char ChainPhrase(unsigned char chain, int chainRow) const;
  unsigned char ChainTranspose(unsigned char chain, int chainRow) const;
  // A row whose cell holds a chain with a phrase in its first row.
  bool RowStartsChain(int row, int channel) const;
  void StepCommands(int channel, int step, uint32_t commands[2], uint16_t parameters[2]) const;

  int Now() const;

  PlayerMixer* mixer_ = nullptr;
  Project* project_ = nullptr;
  Song* song_ = nullptr;

  std::atomic<int> sequencerMode_{SM_SONG};
  std::atomic<int> playMode_{PM_SONG};
  std::atomic<bool> running_{false};
  double streamStartTime_ = 0;        // s
  unsigned char lastStartRow_ = 0;
  bool firstTick_ = false;
  // Set while Start runs the first steps' commands: a "STOP" among them stops the player once
  // it has started, instead of before, which Start would undo.
  bool starting_ = false;
  bool stopWhenStarted_ = false;
  bool chainEndSeen_ = false;
  std::atomic<bool> restartRequested_{false};
  std::atomic<int> restartRow_{0};

  std::atomic<int> queueState_[SONG_CHANNEL_COUNT] = {};
  std::atomic<int> queuedRow_[SONG_CHANNEL_COUNT] = {};
  std::atomic<int> queuedChainRow_[SONG_CHANNEL_COUNT] = {};
  int killCountdown_[SONG_CHANNEL_COUNT] = {};    // table ticks, 0 = none
  bool killSet_[SONG_CHANNEL_COUNT] = {};         // the countdown was set in the current tick
  int triggerCountdown_[SONG_CHANNEL_COUNT] = {}; // ticks, 0 = none
  int retriggerOffset_[SONG_CHANNEL_COUNT] = {};  // this tick's "IRTG", -1 = none
  std::atomic<int> loopCount_[SONG_CHANNEL_COUNT] = {};

  TablePlayback tables_[SONG_CHANNEL_COUNT];
  PlayPosition position_;
};
