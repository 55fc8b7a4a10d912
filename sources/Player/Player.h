// The sequencer: walks the song grid, chains and phrases of the eight channels one tick at a
// time, starts and stops instruments through the player mixer, runs the phrase commands and
// the per-channel table players, and reports its position in the view context.
// Update (one tick) runs on the render thread inside the mixing lock; Init, Close, Start,
// Stop and the buttons on the main thread (Start and Stop take the mixing lock themselves;
// the queue requests are single words the next tick reads). Observers (the application
// window) get a PlayerNotice on the thread that caused the event.
#pragma once

#include "Foundation/Observable.h"
#include "Foundation/T_Singleton.h"
#include "Model/Song/SongLimits.h"
#include "Player/TablePlayback.h"
#include "System/AudioEvent.h"

#include <atomic>
#include <cstdint>
#include <string>

class I_Instrument;
class PlayerMixer;
class Project;
class Song;
struct ViewContext;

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

  // Binds the player to a project and its view context, installs the sample engine, opens
  // the mixing graph and starts the output: ticks run from here on, also while stopped.
  // False when the graph could not be initialised ("Failed to initialize audio").
  bool Init(Project* project, ViewContext* viewContext);
  // Stops the output and takes the graph apart; the player forgets the project.
  void Close();

  // Starts playback in a play mode from the cursor, or in song mode from the row the last
  // song start began at.
  void Start(int mode, bool fromLastStart);
  void Stop();

  // START in the chain, phrase, instrument, table, groove, mixer and project views.
  void OnStartButton(int mode, bool fromLastStart);
  // START in the song view and the queue commands: start, stop and queue channels.
  void OnSongStartButton(int firstChannel, int lastChannel, bool stop, bool immediate);

  void SetSequencerMode(int mode);
  int GetSequencerMode() const { return sequencerMode_; }
  bool IsRunning() const { return running_; }
  int GetPlayMode() const { return playMode_; }

  bool IsChannelPlaying(int channel);
  void SetChannelMute(int channel, bool muted);
  bool IsChannelMuted(int channel);

  int GetQueueState(int channel) const { return queueState_[channel]; }
  int GetQueuedRow(int channel) const { return queuedRow_[channel]; }
  int GetQueuedChainRow(int channel) const { return queuedChainRow_[channel]; }
  // One character for the song view: ">" (or "-" when muted) blinking for a queued start,
  // "_" blinking for a queued stop, " " otherwise.
  const char* GetLiveIndicator(int channel);

  // Name ("C#") and octave (" 3") of the channel's last note.
  const char* GetPlayedNote(int channel);
  const char* GetPlayedOctave(int channel);
  // Two upper-case hex digits of the instrument of the channel's last triggered step; two
  // blanks before any.
  const char* GetInstrumentText(int channel) const { return instrumentText_[channel]; }

  // Seconds of output since playback started.
  double GetPlayTime();

  bool StartStreaming(const char* path);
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
  ViewContext* GetViewContext() const { return viewContext_; }

private:
  friend class T_Singleton<Player>;
  Player();

  void StartLocked(int mode, bool fromLastStart);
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
  ViewContext* viewContext_ = nullptr;

  std::atomic<int> sequencerMode_{SM_SONG};
  std::atomic<int> playMode_{PM_SONG};
  std::atomic<bool> running_{false};
  std::atomic<int> startClock_{0};    // ms
  std::atomic<int> lastTickClock_{0}; // ms
  double streamStartTime_ = 0;        // s
  unsigned char lastStartRow_ = 0;
  bool firstTick_ = false;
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
  char instrumentText_[SONG_CHANNEL_COUNT][3];
  char liveText_[2] = {' ', 0};

  TablePlayback tables_[SONG_CHANNEL_COUNT];
};
