// A sample instrument: a sample of the pool with its pitch, loop, filter, crush and feedback
// parameters. The model part lives here (parameters, the bound source, the playing and
// sample-change flags, the table state); the voices that make its sound belong to the
// installed I_SampleEngine, which reads everything below. Parameters change on the main
// thread; Start, Stop, Render and ProcessCommand run on the render thread under the mixing
// lock.
#pragma once

#include "Model/Instruments/I_Instrument.h"
#include "Model/Instruments/InstrumentVariables.h"
#include "Model/Instruments/SampleParameters.h"

#include <string>

class SampleVariable;
class SoundSource;
class WatchedVariable;

class SampleInstrument : public I_Instrument, public I_Observer, public I_VariableListener {
public:
  // bankIndex: the instrument's slot, 0-127, which stays the same for the instrument's life.
  explicit SampleInstrument(int bankIndex = 0);
  ~SampleInstrument() override;

  bool Init() override;
  bool Start(int channel, unsigned char note, bool newInstrument) override;
  void Stop(int channel) override;
  void OnStart() override;
  bool Render(int channel, int32_t* buffer, int size, bool updateTick) override;
  bool RenderScaled(int channel, int32_t* buffer, int size, bool updateTick,
                    MixForm& form) override;
  bool IsInitialized() override { return source_ != nullptr; }
  bool IsEmpty() override;
  InstrumentType GetType() override { return IT_SAMPLE; }
  const char* GetName() override;
  void ProcessCommand(int channel, uint32_t command, unsigned short value) override;
  void Purge() override;
  int GetTable() override;
  bool GetTableAutomation() override;
  void GetTableState(TableSaveState& state) override { state = tableState_; }
  void SetTableState(const TableSaveState& state) override { tableState_ = state; }

  // A change of "sample" is applied at once, or on the next Start while playing.
  void Update(Observable& subject, void* data) override;
  // Every change of a parameter's value reaches the parameter cache.
  void OnVariableChanged(const Variable& variable) override;
  // The parameters' current values.
  const SampleParameters& GetParameters() const { return parameters_; }

  // Binds the pool's source for "sample" and sets "end" to its frame count ("loopstart" and
  // "start" to 0), as choosing the sample in the instrument view does; then tells this
  // instrument's observers. Applies whether or not watched variables notify.
  void ApplySampleChange();

  void SetSample(int index);
  int GetSample() const;

  // A sample the instrument was saved with that the pool does not hold (missing from the
  // folder, unreadable, refused, or beyond the pool's size). The instrument keeps the name
  // and all its parameters: it is not empty, it plays nothing, GetName gives the name and a
  // save writes it back. Choosing a sample replaces it.
  void SetMissingSample(const std::string& name) { missingSample_ = name; }
  bool IsSampleMissing() const { return !missingSample_.empty(); }
  // The name of the missing sample; empty when the sample is not missing.
  const std::string& GetMissingSample() const { return missingSample_; }
  // Frames of the bound source for the note the channel plays (-1: any); 0 without one.
  int GetSampleSize(int channel = -1);

  int GetBankIndex() const { return bankIndex_; }
  SoundSource* GetSource() const { return source_; }
  bool IsPlaying() const { return playing_; }
  bool IsSampleChangePending() const { return pendingSampleChange_; }
  // The parameter with that code (InstrumentVariables.h); every code of the list exists.
  Variable* GetVariable(uint32_t id) const { return FindVariable(id); }

  // The old downsampling of project files before version 1.30, switched on by the bank when
  // such a file is restored with "LEGACYDOWNSAMPLING" configured.
  static void SetDownsamplingLegacy(bool on) { downsamplingLegacy_ = on; }
  static bool IsDownsamplingLegacy() { return downsamplingLegacy_; }

private:
  int bankIndex_;
  SoundSource* source_ = nullptr;
  bool playing_ = false;
  bool pendingSampleChange_ = false;
  TableSaveState tableState_;
  SampleParameters parameters_;
  std::string missingSample_;

  SampleVariable* sample_;
  WatchedVariable* start_;
  WatchedVariable* loopStart_;
  WatchedVariable* end_;

  static inline bool downsamplingLegacy_ = false;
};
