// The common interface of the bank's instruments: a container of named parameters that the
// instrument view edits, the player reads when a note starts and the save file stores, with
// the operations the player and the mixer call. Start, Stop, Render and ProcessCommand run
// on the render thread under the mixing lock; the rest on the main thread.
#pragma once

#include "Foundation/Observable.h"
#include "Foundation/Variables/VariableContainer.h"
#include "Model/Instruments/TableSaveState.h"

#include "System/MixForm.h"

#include <cstdint>

enum InstrumentType { IT_SAMPLE = 0, IT_MIDI = 1 };

class I_Instrument : public VariableContainer, public Observable {
public:
  ~I_Instrument() override = default;

  // Prepares the instrument after a project is loaded.
  virtual bool Init() = 0;
  // Starts a note (0-127) on a song channel (0-7). newInstrument: the phrase step named the
  // instrument, which fully resets the voice.
  virtual bool Start(int channel, unsigned char note, bool newInstrument) = 0;
  virtual void Stop(int channel) = 0;
  // Playback starts.
  virtual void OnStart() = 0;
  // Renders size stereo frames of two 32-bit values; true when sound was written.
  virtual bool Render(int channel, int32_t* buffer, int size, bool updateTick) = 0;
  // Renders like Render, in the form the caller and the instrument agree on (MixForm): the
  // instrument may apply the caller's gain as its own last step, and write mono when the
  // caller allows it. The default renders in stereo and leaves the gain to the caller.
  virtual bool RenderScaled(int channel, int32_t* buffer, int size, bool updateTick,
                            MixForm& form) {
    form.mono = false;
    return Render(channel, buffer, size, updateTick);
  }
  virtual bool IsInitialized() = 0;
  virtual bool IsEmpty() = 0;
  virtual InstrumentType GetType() = 0;
  virtual const char* GetName() = 0;
  virtual void ProcessCommand(int channel, uint32_t command, unsigned short value) = 0;
  // Every parameter back to its default.
  virtual void Purge() = 0;
  // The table started with each note; the player uses it only when it is 0-127.
  virtual int GetTable() = 0;
  virtual bool GetTableAutomation() = 0;
  virtual void GetTableState(TableSaveState& state) = 0;
  virtual void SetTableState(const TableSaveState& state) = 0;
};
