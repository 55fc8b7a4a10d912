// A MIDI instrument: notes and controllers for one channel of an external device. It makes
// no sound of its own. Parameters change on the main thread; Start, Stop, Render and
// ProcessCommand run on the render thread under the mixing lock.
#pragma once

#include "Model/Instruments/I_Instrument.h"
#include "Model/Instruments/InstrumentVariables.h"
#include "Model/Song/SongLimits.h"

class MidiInstrument : public I_Instrument {
public:
  MidiInstrument();
  ~MidiInstrument() override = default;

  bool Init() override;
  bool Start(int channel, unsigned char note, bool newInstrument) override;
  void Stop(int channel) override;
  void OnStart() override;
  bool Render(int channel, int32_t* buffer, int size, bool updateTick) override;
  bool IsInitialized() override { return true; }
  bool IsEmpty() override { return false; }
  InstrumentType GetType() override { return IT_MIDI; }
  // "MIDI CH %2.2d" with "channel" + 1.
  const char* GetName() override;
  void ProcessCommand(int channel, uint32_t command, unsigned short value) override;
  void Purge() override {}
  int GetTable() override;
  bool GetTableAutomation() override;
  void GetTableState(TableSaveState& state) override { state = tableState_; }
  void SetTableState(const TableSaveState& state) override { tableState_ = state; }

  void SetChannel(int channel);
  int GetChannel() const;

  // Per song channel: a note-on waits for the next Render; the note last started.
  bool IsNoteOnPending(int channel) const { return noteOnPending_[channel] != 0; }
  int GetLastNote(int channel) const { return lastNote_[channel]; }
  // Ticks until the note ends, -1 when held.
  int GetRemainingTicks() const { return remainingTicks_; }

private:
  char name_[20];
  TableSaveState tableState_;
  unsigned char noteOnPending_[SONG_CHANNEL_COUNT];
  int lastNote_[SONG_CHANNEL_COUNT];
  int remainingTicks_ = -1;
};
