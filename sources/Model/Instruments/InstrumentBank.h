// The project's 144 instruments: slots 0x00-0x7F are built as sample instruments, 0x80-0x8F
// as MIDI instruments on channels 1-16. The section "INSTRUMENTBANK" of the save file.
// Built, restored and edited on the main thread; the player reads the instruments under the
// mixing lock.
#pragma once

#include "Model/Instruments/I_Instrument.h"
#include "Model/Persistency/Persistent.h"

#include <memory>

constexpr int MAX_SAMPLEINSTRUMENT_COUNT = 128;
constexpr int MAX_MIDIINSTRUMENT_COUNT = 16;
constexpr int MAX_INSTRUMENT_COUNT = MAX_SAMPLEINSTRUMENT_COUNT + MAX_MIDIINSTRUMENT_COUNT;
// The answer of GetNextFreeInstrument and Clone when there is no instrument.
constexpr unsigned short NO_MORE_INSTRUMENT = 0x100;

class InstrumentBank : public Persistent {
public:
  InstrumentBank();
  ~InstrumentBank() override;

  // Index 0-143.
  I_Instrument* GetInstrument(int index) const { return instruments_[index].get(); }

  // Sample slot i takes pool sample i when there is one, else none. For a project without a
  // save file.
  void AssignDefaultSamples();
  void Init();
  // Playback starts: every instrument's OnStart and the voices' shared filter state.
  void OnStart();
  // The lowest sample slot whose instrument is empty ("sample" -1 and no missing sample), or
  // NO_MORE_INSTRUMENT.
  unsigned short GetNextFreeInstrument();
  // Copies instrument index into the next free slot; its index, or NO_MORE_INSTRUMENT.
  unsigned short Clone(int index);
  // Puts a new instrument of the kind, with default parameters, in the slot when it holds the
  // other kind (taking back a clone of a MIDI instrument into a sample slot); nothing when
  // the slot already holds that kind. The player must not be holding the old instrument.
  void SetKind(int index, InstrumentType type);

  // A parameter's text as the save file and the reports give it: the variable's own text,
  // except "sample", which is the instrument's name (the name of a missing sample too).
  static const char* ParameterText(I_Instrument& instrument, Variable& variable);

protected:
  void SaveContent(tinyxml2::XMLElement* element) override;
  void RestoreContent(tinyxml2::XMLElement* element) override;

private:
  static std::unique_ptr<I_Instrument> Create(InstrumentType type, int index);

  std::unique_ptr<I_Instrument> instruments_[MAX_INSTRUMENT_COUNT];
};
