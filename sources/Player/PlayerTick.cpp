// One sequencer tick: the step clock, note triggers, phrase commands, table players and the
// live queues. Render thread, inside the mixing lock.
#include "Player/Player.h"

#include "Audio/PlayerMixer.h"
#include "Foundation/FourCC.h"
#include "Midi/MidiService.h"
#include "Model/Instruments/I_Instrument.h"
#include "Model/Instruments/InstrumentBank.h"
#include "Model/Project/Project.h"
#include "Model/Project/SyncMaster.h"
#include "Model/Song/Song.h"
#include "Model/Tables/Groove.h"
#include "Player/PlayerNotice.h"
#include "System/Console/Trace.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr uint32_t kHop = FourCC("HOP ");
constexpr uint32_t kDelay = FourCC("DLAY");
constexpr uint32_t kTempo = FourCC("TMPO");
constexpr uint32_t kTable = FourCC("TABL");
constexpr uint32_t kKill = FourCC("KILL");
constexpr uint32_t kStop = FourCC("STOP");
constexpr uint32_t kGroove = FourCC("GROV");
// Closes phrases and chains alike: ProcessSequence compares phrase steps with it, NextChainStep
// chain rows.
constexpr int kLastStep = STEPS_PER_BLOCK - 1;
} // namespace

// MIDI and the decay of the tempo nudge go on while the player is stopped. In a running tick the
// order matters: ProcessSequence moves the channels and sets trigger countdowns, the countdown
// loop starts the notes, ProcessCommands then reaches the instruments just started, and the tables
// step last, before the table tick acts on the kills and retriggers they left.
void Player::OnNotify(const AudioEvent& event) {
  (void)event;
  if (MidiService* midi = MidiService::GetInstance()) {
    midi->OnTick();
  }
  if (project_ == nullptr) {
    return;
  }
  project_->DecayTempoNudge();
  if (!running_) {
    return;
  }
  SyncMaster* sync = SyncMaster::GetInstance();
  sync->SetTempo(project_->GetTempo());

  // While firstTick_ is set, groove, clock and sequence stand still, so the steps already in place
  // get their triggers and commands before anything moves past them.
  if (!firstTick_) {
    Groove::GetInstance()->Trigger();
    sync->NextTick();
    chainEndSeen_ = false;
    // A restart becomes a queued start of all channels at one row, replacing whatever each had
    // queued. It has to come before ProcessSequence, which takes up QS_START_NEXT_TICK within this
    // same tick.
    if (restartRequested_) {
      const int row = restartRow_;
      for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
        queuedRow_[channel] = row;
        queuedChainRow_[channel] = 0;
        queueState_[channel] = QS_START_NEXT_TICK;
      }
      restartRequested_ = false;
    }
    ProcessSequence();
    // Runs after the sequence because chainEndSeen_ is only known then: a channel that is silent
    // joins in the very tick in which another one ends its chain.
    if (playMode_ == PM_LIVE && chainEndSeen_) {
      ProcessLiveQueue();
    }
  }

  // PlayStep has set the countdown earlier in this tick, so a value of 1 sounds at once. A new
  // step overwrites a countdown still running, and a note delayed past the end of its step is
  // dropped.
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    if (triggerCountdown_[channel] > 0) {
      triggerCountdown_[channel]--;
      if (triggerCountdown_[channel] == 0) {
        TriggerNote(channel);
      }
    }
  }

  ProcessCommands();

  // Tables that are not automated step here on each tick; automated ones are stepped by
  // TriggerNote instead. The offset is cleared first, so a retrigger holds for this tick alone.
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    retriggerOffset_[channel] = -1;
    if (!tables_[channel].IsAutomated()) {
      StepTable(channel, retriggerOffset_[channel]);
    }
  }
  if (sync->IsTableTick()) {
    ProcessTableTick();
  }

  // Cleared on each tick, after the table tick had its chance to see the flags. A kill set in a
  // tick without a table tick therefore counts from the next table tick.
  for (bool& set : killSet_) {
    set = false;
  }
  firstTick_ = false;
  position_.lastTickClock = Now();
  Notify(PET_UPDATE);
}

// Process leaves kill at -1 when the step holds none. The caller chooses where a retrigger offset
// lands: OnNotify keeps it for the table tick, TriggerNote throws it away.
void Player::StepTable(int channel, int& retriggerOffset) {
  int kill = -1;
  tables_[channel].Process(kill, retriggerOffset);
  if (kill >= 0) {
    SetKill(channel, kill);
  }
}

void Player::SetKill(int channel, int countdown) {
  killCountdown_[channel] = countdown;
  killSet_[channel] = true;
}

void Player::ProcessTableTick() {
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    if (killSet_[channel]) {
      // A countdown set in this tick counts from the next table tick on: "KILL" 0x0000 stops
      // the note at the next table tick, 0x0003 after four.
      continue;
    }
    // A running kill countdown wins over a retrigger: the channel is done for this table tick
    // either way, so a note about to be stopped is not started again.
    if (killCountdown_[channel] > 0) {
      killCountdown_[channel]--;
      if (killCountdown_[channel] == 0) {
        mixer_->StopInstrument(channel);
      }
      continue;
    }
    const int offset = retriggerOffset_[channel];
    I_Instrument* instrument = mixer_->GetInstrument(channel);
    const unsigned char lastNote = mixer_->GetLastNote(channel);
    if (offset < 0 || instrument == nullptr || lastNote == PlayerMixer::kNoNote) {
      continue;
    }
    // The offset is a byte in which values above 0x50 are negative. From note 60, 0x0C gives 72
    // and 0xF4 (244 - 256 = -12) gives 48. Note 120 with 0x0C makes 132, which the loop below
    // folds back to 120.
    int note = lastNote + (offset > 0x50 ? offset - 256 : offset);
    while (note > 127) {
      note -= 12;
    }
    // Below the range the note is folded up by octaves, as it is folded down above it.
    while (note < 0) {
      note += 12;
    }
    mixer_->StopInstrument(channel);
    // Passes false as the last argument, as TriggerNote does for a step that names no instrument.
    mixer_->StartInstrument(channel, instrument, static_cast<unsigned char>(note), false);
  }
}

// Advances each channel by at most one step. Queued starts are served first, at any point of the
// old step; the others move only on the tick in which their groove begins a step.
void Player::ProcessSequence() {
  PlayPosition& context = position_;
  Groove* groove = Groove::GetInstance();
  bool somethingPlays = false;
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    if (queueState_[channel] == QS_START_NEXT_TICK) {
      queueState_[channel] = QS_NONE;
      int row = queuedRow_[channel];
      if (FindSongStartRow(channel, row, queuedChainRow_[channel])) {
        // A channel that had stopped restarts too: it plays again from here. Its groove
        // starts afresh, so that the new step is a whole step that begins in this tick and
        // its commands run, wherever the old step was.
        mixer_->SetChannelPlaying(channel);
        StartChannel(channel, row, queuedChainRow_[channel], -1);
        groove->ResetChannel(channel);
      }
      continue;
    }
    if (!mixer_->IsChannelPlaying(channel)) {
      continue;
    }
    somethingPlays = true;
    if (!groove->IsStepStart(channel) || context.phrasePlayed[channel] == EMPTY_VALUE) {
      continue;
    }
    const int step = context.phrasePlayStep[channel];
    // After the last step a phrase repeats in phrase mode; otherwise the chain moves on. The -1
    // means "no hop" and PlayStep turns it into step 0.
    if (step >= kLastStep) {
      if (playMode_ == PM_PHRASE) {
        PlayStep(channel, 0);
      } else {
        NextChainStep(channel, -1);
      }
      continue;
    }
    const int next = step + 1;
    uint32_t commands[2];
    uint16_t parameters[2];
    StepCommands(channel, next, commands, parameters);
    // The hop is looked for one step ahead, and the first column wins. With 0x0004 in step 8, step
    // 7 is followed by step 4: of the same phrase in phrase mode, otherwise of the phrase
    // NextChainStep finds. The step landed on is not examined, so hops cannot chase each other
    // within a tick.
    int hop = -1;
    if (commands[0] == kHop) {
      hop = parameters[0] & 0xF;
    } else if (commands[1] == kHop) {
      hop = parameters[1] & 0xF;
    }
    if (hop >= 0) {
      // The step holding the hop is not played.
      if (playMode_ == PM_PHRASE) {
        PlayStep(channel, hop);
      } else {
        NextChainStep(channel, hop);
      }
    } else {
      PlayStep(channel, next);
    }
  }
  // With no channel playing there is no chain end to wait for, so one is reported and queued
  // channels can start in live mode.
  if (!somethingPlays) {
    chainEndSeen_ = true;
  }
}

// Places the channel on a step and arms its note; the sound comes from the countdown loop in
// OnNotify. "DLAY" 0x0003 sets 4, which reaches 0 three ticks after this one. A delay in the
// second column replaces one in the first.
void Player::PlayStep(int channel, int step) {
  const int played = std::max(step, 0);
  position_.phrasePlayStep[channel] = played;
  triggerCountdown_[channel] = 1;
  uint32_t commands[2];
  uint16_t parameters[2];
  StepCommands(channel, played, commands, parameters);
  if (commands[0] == kDelay) {
    triggerCountdown_[channel] = (parameters[0] & 0xF) + 1;
  }
  if (commands[1] == kDelay) {
    triggerCountdown_[channel] = (parameters[1] & 0xF) + 1;
  }
}

// Leaves the current phrase. The step is -1 or a hop target and is carried through to the phrase
// that follows. Live requests for a phrase end are met here, those for a chain end only in
// NextSongRow.
void Player::NextChainStep(int channel, int step) {
  PlayPosition& context = position_;
  if (playMode_ == PM_LIVE) {
    const int state = queueState_[channel];
    if (state == QS_STOP_AT_PHRASE_END) {
      mixer_->StopChannel(channel);
      queueState_[channel] = QS_NONE;
      return;
    }
    if (state == QS_START_AT_PHRASE_END || state == QS_START_NEXT_TICK) {
      int row = queuedRow_[channel];
      if (FindSongStartRow(channel, row, queuedChainRow_[channel])) {
        StartChannel(channel, row, queuedChainRow_[channel], step);
      }
      queueState_[channel] = QS_NONE;
      return;
    }
  }
  const unsigned char chain = context.chainPlayed[channel];
  const int nextRow = context.chainPlayRow[channel] + 1;
  // A chain ends at its first empty row or after its last one, so phrases below a gap are not
  // reached by stepping.
  if (nextRow <= kLastStep && ChainPhrase(chain, nextRow) != EMPTY_VALUE) {
    context.chainPlayRow[channel] = nextRow;
    context.phrasePlayed[channel] = ChainPhrase(chain, nextRow);
    PlayStep(channel, step);
    return;
  }
  if (playMode_ == PM_SONG || playMode_ == PM_LIVE) {
    NextSongRow(channel, step);
    return;
  }
  // Chain and phrase modes: the chain starts again.
  context.chainPlayRow[channel] = 0;
  context.phrasePlayed[channel] = ChainPhrase(chain, 0);
  if (context.phrasePlayed[channel] == EMPTY_VALUE) {
    mixer_->StopChannel(channel);
  }
  PlayStep(channel, step);
}

void Player::NextSongRow(int channel, int step) {
  chainEndSeen_ = true;
  if (playMode_ == PM_LIVE) {
    const int state = queueState_[channel];
    // The state is read afresh, and phrase-end requests count too: one that arrived after
    // NextChainStep looked is still met, since a chain end is also a phrase end.
    if (state == QS_STOP_AT_CHAIN_END || state == QS_STOP_AT_PHRASE_END) {
      mixer_->StopChannel(channel);
      queueState_[channel] = QS_NONE;
      return;
    }
    if (state == QS_START_AT_CHAIN_END || state == QS_START_AT_PHRASE_END) {
      queueState_[channel] = QS_NONE;
      int row = queuedRow_[channel];
      // When the queued row cannot start, the request is already cleared and the channel goes on
      // below as if nothing had been queued.
      if (FindSongStartRow(channel, row, queuedChainRow_[channel])) {
        const unsigned char chain = Cell(row, channel);
        position_.chainPlayed[channel] = chain;
        if (ChainPhrase(chain, queuedChainRow_[channel]) != EMPTY_VALUE) {
          StartChannel(channel, row, queuedChainRow_[channel], step);
        } else {
          mixer_->StopChannel(channel);
        }
        return;
      }
    }
  }
  const int row = position_.songPlayRow[channel];
  if (RowStartsChain(row + 1, channel)) {
    StartChannel(channel, row + 1, 0, step);
    return;
  }
  // The channel loops its block: back to the first row of the run of chains it is in.
  int target = row;
  // With chains in rows 4 to 7 and row 8 empty, the end of row 7 walks back to row 4 and plays
  // from there, counting one loop.
  while (target > 0 && RowStartsChain(target - 1, channel)) {
    target--;
  }
  loopCount_[channel]++;
  // Reached when the song was edited under the playing channel: neither its own row nor the one
  // above starts a chain any more.
  if (!RowStartsChain(target, channel)) {
    mixer_->StopChannel(channel);
    return;
  }
  StartChannel(channel, target, 0, step);
}

void Player::StartChannel(int channel, int row, int chainRow, int step) {
  PlayPosition& context = position_;
  context.songPlayRow[channel] = row;
  const unsigned char chain = Cell(row, channel);
  context.chainPlayed[channel] = chain;
  if (chain == EMPTY_VALUE) {
    context.phrasePlayed[channel] = EMPTY_VALUE;
    mixer_->StopChannel(channel);
  } else {
    context.chainPlayRow[channel] = chainRow;
    context.phrasePlayed[channel] = ChainPhrase(chain, chainRow);
    if (context.phrasePlayed[channel] == EMPTY_VALUE) {
      mixer_->StopChannel(channel);
    }
  }
  // Runs for a stopped channel as well; its phrase is EMPTY_VALUE then, and TriggerNote returns
  // before it touches an instrument.
  PlayStep(channel, step);
}

// May move row, which the caller must then use in place of the queued one, and may do so even when
// it returns false. With chains in rows 2 to 4, a start at row 6 becomes row 2; a start at row 3
// stays there. False means no phrase at chainRow.
bool Player::FindSongStartRow(int channel, int& row, int chainRow) {
  if (row < 0 || row >= SONG_ROW_COUNT) {
    return false;
  }
  if (Cell(row, channel) == EMPTY_VALUE) {
    // An empty cell starts at the top of the block above it.
    int filled = row - 1;
    while (filled >= 0 && Cell(filled, channel) == EMPTY_VALUE) {
      filled--;
    }
    if (filled < 0) {
      return false;
    }
    while (filled > 0 && Cell(filled - 1, channel) != EMPTY_VALUE) {
      filled--;
    }
    row = filled;
  }
  return ChainPhrase(Cell(row, channel), chainRow) != EMPTY_VALUE;
}

void Player::TriggerNote(int channel) {
  PlayPosition& context = position_;
  const unsigned char phrase = context.phrasePlayed[channel];
  if (phrase == EMPTY_VALUE || phrase >= PHRASE_COUNT) {
    return;
  }
  const int index = phrase * STEPS_PER_BLOCK + context.phrasePlayStep[channel];
  const unsigned char stepNote = song_->phrase->note[index];
  const unsigned char stepInstrument = song_->phrase->instr[index];
  InstrumentBank* bank = project_->GetInstrumentBank();

  if (stepNote != EMPTY_VALUE) {
    mixer_->StopInstrument(channel);
    // Instrument numbers past the bank (only a hand-made file holds them) count as none.
    const bool named = stepInstrument != EMPTY_VALUE && stepInstrument < MAX_INSTRUMENT_COUNT;
    I_Instrument* instrument =
        named ? bank->GetInstrument(stepInstrument) : mixer_->GetLastInstrument(channel);
    if (instrument == nullptr) {
      instrument = bank->GetInstrument(0);
    }
    context.triggeredInstrument[channel] = stepInstrument;

    // Summed as unsigned, which wraps by definition: only the low byte counts.
    const int note = static_cast<int>(
        (static_cast<unsigned>(stepNote) +
         ChainTranspose(context.chainPlayed[channel], context.chainPlayRow[channel]) +
         static_cast<unsigned>(project_->GetTranspose())) &
        0xFFu);
    // A sum of 60 with a chain transpose of 0xF4 is 304, whose low byte is 48: down an octave.
    // Results from 128 to 255 are refused, and the channel stays silent because its old note was
    // stopped above.
    if (note & 0x80) {
      Trace::Error("Note outside range: %02x", note);
    } else {
      mixer_->StartInstrument(channel, instrument, static_cast<unsigned char>(note), named);
      // Only a step that names its instrument touches the table; a bare note lets the running one
      // continue.
      if (named) {
        const int table = instrument->GetTable();
        if (table >= 0 && table <= 127) {
          tables_[channel].Start(instrument, table, instrument->GetTableAutomation());
        } else {
          tables_[channel].Reset();
        }
      }
    }
  }

  // An automated table advances once per step that holds a note or an instrument, whatever the
  // tick rate. Its retrigger offset is discarded, but a kill still takes effect.
  if (stepNote != EMPTY_VALUE || stepInstrument != EMPTY_VALUE) {
    I_Instrument* current = mixer_->GetInstrument(channel);
    if (current != nullptr && current->GetTableAutomation()) {
      int retrigger = -1;
      StepTable(channel, retrigger);
    }
  }
}

void Player::ProcessCommands() {
  PlayPosition& context = position_;
  Groove* groove = Groove::GetInstance();
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    if (!mixer_->IsChannelPlaying(channel) || context.phrasePlayed[channel] == EMPTY_VALUE ||
        !groove->IsStepStart(channel)) {
      continue;
    }
    uint32_t commands[2];
    uint16_t parameters[2];
    StepCommands(channel, context.phrasePlayStep[channel], commands, parameters);
    for (int column = 0; column < 2; column++) {
      if (commands[column] == EMPTY_COMMAND) {
        continue;
      }
      // True means the command is used up. "STOP" and "GROV" return false after acting, so the
      // channel's instrument receives them as well.
      if (ProcessPlayerCommand(channel, commands[column], parameters[column])) {
        continue;
      }
      if (I_Instrument* instrument = mixer_->GetInstrument(channel)) {
        instrument->ProcessCommand(channel, commands[column], parameters[column]);
      }
    }
  }
}

bool Player::ProcessPlayerCommand(int channel, uint32_t command, uint16_t parameter) {
  switch (command) {
  case kTempo:
    // Accepts 41 to 399; other values are swallowed without effect. The tempo is handed on again
    // because OnNotify passed on the old one at the start of this tick.
    if (parameter >= 0x29 && parameter <= 0x18F) {
      if (Variable* tempo = project_->FindVariable(VAR_TEMPO)) {
        tempo->SetInt(parameter, true);
      }
      SyncMaster::GetInstance()->SetTempo(project_->GetTempo());
    }
    return true;
  case kTable:
    tables_[channel].Start(mixer_->GetInstrument(channel), parameter & 0x7F, false);
    return true;
  case kKill:
    if (mixer_->GetInstrument(channel) != nullptr) {
      SetKill(channel, (parameter & 0xFF) + 1);
    }
    return true;
  case kStop:
    if (sequencerMode_ == SM_SONG) {
      if (starting_) {
        stopWhenStarted_ = true;
      } else {
        // The tick already holds the mixing lock, which Stop would take itself.
        StopLocked();
      }
    } else {
      mixer_->StopChannel(channel);
      queueState_[channel] = QS_NONE;
    }
    return false;
  case kGroove: {
    Groove* groove = Groove::GetInstance();
    // A high byte of 0 sets this channel's groove only; 0x0102 gives groove 2 to all channels.
    if ((parameter >> 8) == 0) {
      groove->SetGroove(channel, parameter & 0xFF);
    } else {
      for (int other = 0; other < SONG_CHANNEL_COUNT; other++) {
        groove->SetGroove(other, parameter & 0xFF);
      }
    }
    return false;
  }
  default:
    return false;
  }
}

// Serves channels that are not playing; playing ones meet their requests in NextChainStep and
// NextSongRow. A phrase-end request on a silent channel thus also waits for a chain end. A request
// whose row cannot start is dropped.
void Player::ProcessLiveQueue() {
  PlayPosition& context = position_;
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; channel++) {
    const int state = queueState_[channel];
    if (mixer_->IsChannelPlaying(channel) ||
        (state != QS_START_AT_CHAIN_END && state != QS_START_AT_PHRASE_END &&
         state != QS_START_NEXT_TICK)) {
      continue;
    }
    int row = queuedRow_[channel];
    const int chainRow = queuedChainRow_[channel];
    if (FindSongStartRow(channel, row, chainRow)) {
      mixer_->SetChannelPlaying(channel);
      context.songPlayRow[channel] = row;
      const unsigned char chain = Cell(row, channel);
      context.chainPlayed[channel] = chain;
      context.chainPlayRow[channel] = chainRow;
      context.phrasePlayed[channel] = ChainPhrase(chain, chainRow);
      if (chain == EMPTY_VALUE || context.phrasePlayed[channel] == EMPTY_VALUE) {
        mixer_->StopChannel(channel);
      }
      PlayStep(channel, 0);
    }
    queueState_[channel] = QS_NONE;
  }
}
