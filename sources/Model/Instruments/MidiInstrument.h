// A MIDI instrument: notes and controllers for one channel of an external device. It makes
// no sound of its own: Start, Stop, Render and ProcessCommand turn the sequencer's notes and
// commands into MIDI messages for the queue of the current tick (I_MidiQueue), which the
// MIDI service sends when the tick is heard. Parameters change on the main thread; Start,
// Stop, Render and ProcessCommand run on the render thread under the mixing lock (or on the
// main thread under the same lock, when the player starts or stops).
#pragma once

#include "Model/Instruments/I_Instrument.h"
#include "Model/Instruments/InstrumentVariables.h"
#include "Model/Instruments/MidiMessage.h"
#include "Model/Song/SongLimits.h"

class MidiInstrument : public I_Instrument {
public:
  static constexpr int kChannelCount = SONG_CHANNEL_COUNT;

  MidiInstrument();
  ~MidiInstrument() override = default;

  bool Init() override;
  // Always true: the note-on waits for the channel's next Render, after the channel volume.
  bool Start(int channel, unsigned char note, bool newInstrument) override;
  // The note-off of the channel's last note.
  void Stop(int channel) override;
  void OnStart() override;
  // Sends a pending note-on and counts the note length down; writes no sound (false).
  bool Render(int channel, int32_t* buffer, int size, bool updateTick) override;
  bool IsInitialized() override { return true; }
  bool IsEmpty() override { return false; }
  InstrumentType GetType() override { return IT_MIDI; }
  // "MIDI CH %2.2d" with "channel" + 1.
  const char* GetName() override;
  // "MDCC", "MDPG", "VOLM" and "RTRG"; every other command is ignored.
  void ProcessCommand(int channel, uint32_t command, unsigned short value) override;
  void Purge() override {}
  int GetTable() override;
  bool GetTableAutomation() override;
  void GetTableState(TableSaveState& state) override { state = tableState_; }
  void SetTableState(const TableSaveState& state) override { tableState_ = state; }

  void SetChannel(int channel);
  int GetChannel() const;

  // Per song channel: a note-on waits for the next Render; the note last started (-1 before
  // the first).
  bool IsNoteOnPending(int channel) const { return noteOnPending_[channel] != 0; }
  int GetLastNote(int channel) const { return lastNote_[channel]; }
  // Ticks until the note ends, -1 when held. Shared by every channel the instrument plays.
  int GetRemainingTicks() const { return remainingTicks_; }
  bool IsRetriggering() const { return retrigger_; }

private:
  void Queue(uint8_t kind, uint8_t data1, uint8_t data2);
  void QueueNoteOn(int channel);
  void QueueNoteOff(int channel);
  // Controller 7 with a "volume" value of 0-255, halved.
  void QueueChannelVolume(int volume);

  char name_[20];
  TableSaveState tableState_;
  unsigned char noteOnPending_[kChannelCount];
  int lastNote_[kChannelCount];
  // Ticks until the note ends or is struck again; -1 while it is held.
  int remainingTicks_ = -1;
  bool retrigger_ = false;
  // Ticks between two strikes of a retriggered note.
  int retriggerPeriod_ = 0;
};
