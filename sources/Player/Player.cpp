// The sequencer's life cycle, the buttons and the tick. The tick runs on the render thread
// inside the mixing lock; everything else on the main thread.
#include "Player/Player.h"

#include "Audio/AudioOut.h"
#include "Audio/PlayerMixer.h"
#include "Midi/MidiService.h"
#include "Model/Instruments/InstrumentBank.h"
#include "Model/Project/Project.h"
#include "Model/Project/SyncMaster.h"
#include "Model/Song/Song.h"
#include "Model/Tables/Groove.h"
#include "Player/PlayerNotice.h"
#include "Player/SampleEngine.h"
#include "System/Timer/Timer.h"

#include <algorithm>
#include <cstdio>

Player::Player() {
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    tables_[channel].SetChannel(channel);
    retriggerOffset_[channel] = -1;
  }
}

int Player::Now() const { return TimerService::Clock(); }

// mixer_ is set before the mixer's own Init can fail, so Close still does its work after a failed
// start.
bool Player::Init(Project* project) {
  project_ = project;
  song_ = project != nullptr ? project->GetSong() : nullptr;
  // The instruments hand their voices to the engine; it must be there before any note.
  SampleEngine::Install();
  mixer_ = PlayerMixer::GetInstance();
  if (!mixer_->Init(project)) {
    return false;
  }
  // The player is registered and the tempo set before the mixer starts, so that the first tick
  // finds both in place.
  mixer_->AddObserver(*this);
  if (project_ != nullptr) {
    SyncMaster::GetInstance()->SetTempo(project_->GetTempo());
  }
  mixer_->Start();
  return true;
}

// mixer_ keeps its value afterwards; it is the null song_ that makes a later Start return without
// doing anything.
void Player::Close() {
  if (mixer_ == nullptr) {
    return;
  }
  // The observer leaves under the lock so that no tick is running through it.
  mixer_->Lock();
  // Closed while the song plays: stopped first, as STOP would, so that no channel keeps an
  // instrument of the project that is about to be deleted.
  if (running_) {
    // The variant without locking, because the lock is already held here.
    StopLocked();
  }
  running_ = false;
  project_ = nullptr;
  song_ = nullptr;
  mixer_->RemoveObserver(*this);
  mixer_->Unlock();
  mixer_->Stop();
  mixer_->Close();
}

// The notice lives on the stack, so observers must not keep its address. StartLocked and
// StopLocked call this with the mixing lock held, so observers run under it too.
void Player::Notify(int event) {
  PlayerNotice notice;
  notice.event = event;
  notice.tickCount = 0;
  SetChanged();
  NotifyObservers(&notice);
}

// --- song access ------------------------------------------------------------------------

unsigned char Player::Cell(int row, int channel) const {
  // Rows outside the song read as empty, which lets callers step past either end. The channel is
  // not checked and must be in range.
  if (song_ == nullptr || row < 0 || row >= SONG_ROW_COUNT) {
    return EMPTY_VALUE;
  }
  return song_->data[row * SONG_CHANNEL_COUNT + channel];
}

unsigned char Player::ChainPhrase(unsigned char chain, int chainRow) const {
  if (song_ == nullptr || chain >= CHAIN_COUNT || chainRow < 0 || chainRow >= STEPS_PER_BLOCK) {
    return EMPTY_VALUE;
  }
  // Chains lie one after another, 16 rows each: chain 2, row 5 is byte 2 * 16 + 5 = 37.
  return song_->chain->data[chain * STEPS_PER_BLOCK + chainRow];
}

// Same bounds as ChainPhrase, but what can't be read counts as no transposition.
unsigned char Player::ChainTranspose(unsigned char chain, int chainRow) const {
  if (song_ == nullptr || chain >= CHAIN_COUNT || chainRow < 0 || chainRow >= STEPS_PER_BLOCK) {
    return 0;
  }
  return song_->chain->transpose[chain * STEPS_PER_BLOCK + chainRow];
}

// Only the chain's first row counts: a chain with an empty first row does not start, even if later
// rows hold phrases.
bool Player::RowStartsChain(int row, int channel) const {
  const unsigned char chain = Cell(row, channel);
  return chain != EMPTY_VALUE && ChainPhrase(chain, 0) != EMPTY_VALUE;
}

// Reads from the phrase recorded in position_, so the channel's position must be up to date before
// the call. Without a valid phrase or step, both commands come back empty with parameter 0.
void Player::StepCommands(int channel, int step, uint32_t commands[2],
                          uint16_t parameters[2]) const {
  const unsigned char phrase = position_.phrasePlayed[channel];
  if (song_ == nullptr || phrase >= PHRASE_COUNT || step < 0 || step >= STEPS_PER_BLOCK) {
    commands[0] = commands[1] = EMPTY_COMMAND;
    parameters[0] = parameters[1] = 0;
    return;
  }
  const int index = phrase * STEPS_PER_BLOCK + step;
  commands[0] = song_->phrase->cmd1[index];
  parameters[0] = song_->phrase->param1[index];
  commands[1] = song_->phrase->cmd2[index];
  parameters[1] = song_->phrase->param2[index];
}

// --- start and stop -----------------------------------------------------------------------

void Player::Start(int mode, const StartPoint& from, bool fromLastStart) {
  // song_ is taken from project_ and cleared with it, so this test also covers the project that
  // StartLocked uses without checking.
  if (mixer_ == nullptr || song_ == nullptr) {
    return;
  }
  mixer_->Lock();
  StartLocked(mode, from, fromLastStart);
  mixer_->Unlock();
}

// The caller must hold the mixing lock. The order is: choose the row, clear what the last run
// left, start the channels of the mode, process the first commands, then announce the start.
void Player::StartLocked(int mode, const StartPoint& from, bool fromLastStart) {
  PlayPosition& context = position_;
  context.startClock = Now();
  // Copied from startClock rather than read again, so the difference between the two begins at
  // exactly 0.
  context.lastTickClock = context.startClock.load();
  int startRow;
  if (!fromLastStart) {
    context.playMode = mode;
    startRow = std::min(std::max(from.songRow, 0), SONG_ROW_COUNT - 1);
    lastStartRow_ = static_cast<unsigned char>(startRow);
  } else {
    // A restart from the last start is in song mode from the remembered row; mode and from have no
    // effect on it.
    context.playMode = PM_SONG;
    startRow = lastStartRow_;
  }

  // Countdowns, loop counts and tables of the previous run are cleared on all channels, including
  // those that won't play now, so nothing left over acts on the new run.
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    mixer_->StopChannel(channel);
    killCountdown_[channel] = 0;
    killSet_[channel] = false;
    triggerCountdown_[channel] = 0;
    loopCount_[channel] = 0;
    tables_[channel].Reset();
  }

  project_->GetInstrumentBank()->OnStart();
  Groove::GetInstance()->ResetChannels();
  SyncMaster::GetInstance()->Reset();
  firstTick_ = true;
  playMode_ = context.playMode.load();
  mixer_->StartRendering();
  if (MidiService* midi = MidiService::GetInstance()) {
    midi->OnPlayerStart();
  }

  switch (playMode_) {
  case PM_SONG:
    for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
      // Each channel is switched on first and off again when its cell, or the first row of its
      // chain, is empty. Its song row is recorded either way.
      mixer_->SetChannelPlaying(channel);
      context.songPlayRow[channel] = startRow;
      const unsigned char chain = Cell(startRow, channel);
      context.chainPlayed[channel] = chain;
      if (chain == EMPTY_VALUE) {
        context.phrasePlayed[channel] = EMPTY_VALUE;
        mixer_->StopChannel(channel);
      } else {
        context.chainPlayRow[channel] = 0;
        context.phrasePlayed[channel] = ChainPhrase(chain, 0);
        if (context.phrasePlayed[channel] == EMPTY_VALUE) {
          mixer_->StopChannel(channel);
        }
      }
      PlayStep(channel, 0);
    }
    break;
  case PM_CHAIN:
  case PM_PHRASE: {
    // Chain and phrase mode start alike: one channel, clamped into range, while the others stay
    // stopped from the loop above.
    const int channel = std::min(std::max(from.channel, 0), SONG_CHANNEL_COUNT - 1);
    mixer_->SetChannelPlaying(channel);
    StartChannel(channel, startRow, from.chainRow, -1);
    break;
  }
  default: // live
    for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
      // All three queued starts begin at once, since nothing is playing whose end they could wait
      // for. Clearing the state keeps the request from being served twice, and a channel without a
      // queued start stays silent.
      const int state = queueState_[channel];
      if (state == QS_START_AT_CHAIN_END || state == QS_START_AT_PHRASE_END ||
          state == QS_START_NEXT_TICK) {
        mixer_->SetChannelPlaying(channel);
        StartChannel(channel, queuedRow_[channel], queuedChainRow_[channel], -1);
        queueState_[channel] = QS_NONE;
      }
    }
    break;
  }

  // stopWhenStarted_ is cleared before the first commands and looked at only after PET_START has
  // gone out, so observers see the start before a stop that the first step causes.
  starting_ = true;
  stopWhenStarted_ = false;
  ProcessCommands();
  starting_ = false;
  AudioOut* out = mixer_->GetOut();
  // The zero point for GetPlayTime.
  streamStartTime_ = out != nullptr ? out->GetStreamTime() : 0;
  Notify(PET_START);
  running_ = true;
  if (stopWhenStarted_) {
    // The song's first step stops it: every channel silent, nothing left to play.
    stopWhenStarted_ = false;
    StopLocked();
  }
}

// There is no test for running_, so stopping a stopped player sends PET_STOP again.
void Player::Stop() {
  if (mixer_ == nullptr) {
    return;
  }
  mixer_->Lock();
  StopLocked();
  mixer_->Unlock();
}

// The caller must hold the mixing lock. running_ is cleared before the notice, so an observer that
// asks finds the player already stopped.
void Player::StopLocked() {
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    mixer_->StopChannel(channel);
  }
  if (MidiService* midi = MidiService::GetInstance()) {
    midi->OnPlayerStop();
  }
  mixer_->StopRendering();
  running_ = false;
  Notify(PET_STOP);
}

// Works as a toggle in song mode and does nothing in live mode. Queue entries are dropped before a
// start so that none is left over from live playing.
void Player::OnStartButton(int mode, const StartPoint& from, bool fromLastStart) {
  if (sequencerMode_ == SM_LIVE) {
    return;
  }
  if (running_) {
    Stop();
    return;
  }
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    queueState_[channel] = QS_NONE;
  }
  Start(mode, from, fromLastStart);
}

// In song mode the button starts, stops or, with immediate, asks for a restart at the row. In live
// mode it starts playback when stopped and otherwise only fills the queue of the channels in
// range.
void Player::OnSongStartButton(int songRow, int firstChannel, int lastChannel, bool stop,
                               bool immediate) {
  if (project_ == nullptr) {
    return;
  }
  const int row = songRow;
  StartPoint from;
  from.songRow = row;
  const auto inRange = [&](int channel) {
    return channel >= firstChannel && channel <= lastChannel;
  };

  if (sequencerMode_ == SM_SONG) {
    if (running_) {
      if (!immediate) {
        Stop();
      } else {
        // The row has to be stored before the flag; the other way round, the request could be seen
        // with an old row.
        restartRow_ = row;
        restartRequested_ = true;
      }
    } else {
      for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
        queueState_[channel] = QS_NONE;
      }
      Start(PM_SONG, from);
    }
    return;
  }

  if (!running_) {
    // The queue is rebuilt for all channels, and the live branch of StartLocked serves it at once.
    // stop and immediate play no part here.
    for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
      if (inRange(channel) && RowStartsChain(row, channel)) {
        queuedRow_[channel] = row;
        queuedChainRow_[channel] = 0;
        queueState_[channel] = QS_START_AT_CHAIN_END;
      } else {
        queueState_[channel] = QS_NONE;
      }
    }
    Start(PM_LIVE, from);
    return;
  }

  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    if (!inRange(channel)) {
      continue;
    }
    if (stop) {
      // A second stop request means at the end of the phrase.
      const int state = queueState_[channel] == QS_STOP_AT_CHAIN_END ? QS_STOP_AT_PHRASE_END
                                                                     : QS_STOP_AT_CHAIN_END;
      // Requests alternate: the first waits for the end of the chain, the second for the end of
      // the phrase, a third for the chain again.
      queuedRow_[channel] = row;
      queuedChainRow_[channel] = 0;
      queueState_[channel] = state;
      continue;
    }
    int found = row;
    // Without a row to start from, the channel keeps whatever was queued before.
    if (!FindSongStartRow(channel, found, 0)) {
      continue;
    }
    // The comparison below uses the row found for the channel, which is also the row that gets
    // queued.
    int state = QS_START_NEXT_TICK;
    if (!immediate) {
      // Queued twice for the same row: at the end of the phrase instead of the chain.
      state = queueState_[channel] == QS_START_AT_CHAIN_END && queuedRow_[channel] == found
                  ? QS_START_AT_PHRASE_END
                  : QS_START_AT_CHAIN_END;
    }
    queuedRow_[channel] = found;
    queuedChainRow_[channel] = 0;
    // Stored last, after the row and chain row that the state refers to.
    queueState_[channel] = state;
  }
}

void Player::SetSequencerMode(int mode) {
  // A running player changes mode without a restart, and position_ follows so that views show the
  // new mode. When stopped, only sequencerMode_ changes and the next start sets the play mode.
  if (running_) {
    if (mode == SM_SONG) {
      playMode_ = PM_SONG;
    } else if (mode == SM_LIVE) {
      playMode_ = PM_LIVE;
    }
    position_.playMode = playMode_.load();
  }
  sequencerMode_ = mode;
}

// --- queries --------------------------------------------------------------------------------

bool Player::IsChannelPlaying(int channel) {
  return mixer_ != nullptr && mixer_->IsChannelPlaying(channel);
}

// Goes to the mixer's instance rather than mixer_, so it doesn't depend on Init having set that
// pointer.
void Player::SetChannelMute(int channel, bool muted) {
  PlayerMixer::GetInstance()->SetChannelMute(channel, muted);
}

bool Player::IsChannelMuted(int channel) {
  return PlayerMixer::GetInstance()->IsChannelMuted(channel);
}

// Stream time since the last start: 12.5 at the start and 15 now give 2.5. It is not tied to
// running_, so stopping the player doesn't freeze or reset it here.
double Player::GetPlayTime() {
  AudioOut* out = PlayerMixer::GetInstance()->GetOut();
  return out != nullptr ? out->GetStreamTime() - streamStartTime_ : 0;
}

bool Player::StartStreaming(const char* path, std::string* reason) {
  return PlayerMixer::GetInstance()->StartStreaming(path, reason);
}

void Player::StopStreaming() {
  PlayerMixer::GetInstance()->StopStreaming();
}

// An empty text means there is no audio output; GetAudioDevice answers the same way.
std::string Player::GetAudioAPI() {
  AudioOut* out = PlayerMixer::GetInstance()->GetOut();
  return out != nullptr ? out->GetAudioAPI() : std::string();
}

std::string Player::GetAudioDevice() {
  AudioOut* out = PlayerMixer::GetInstance()->GetOut();
  return out != nullptr ? out->GetAudioDevice() : std::string();
}

// Without an audio output the size is 0, as in the two getters below.
int Player::GetAudioBufferSize() {
  AudioOut* out = PlayerMixer::GetInstance()->GetOut();
  return out != nullptr ? out->GetAudioBufferSize() : 0;
}

int Player::GetAudioRequestedBufferSize() {
  AudioOut* out = PlayerMixer::GetInstance()->GetOut();
  return out != nullptr ? out->GetAudioRequestedBufferSize() : 0;
}

int Player::GetAudioPreBufferCount() {
  AudioOut* out = PlayerMixer::GetInstance()->GetOut();
  return out != nullptr ? out->GetAudioPreBufferCount() : 0;
}
