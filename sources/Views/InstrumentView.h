// The instrument view: the fields of the view context's current instrument (0x00-0x8F), the
// sound parameters of a sample instrument or the five of a MIDI instrument, by the
// instrument's type. B with a direction steps through the instruments (one, or sixteen with
// B+UP and B+DOWN, wrapping at 144), which switches between the two kinds. A twice on "table"
// allocates a free table, on "sample" opens the sample import dialog; B+L then L+A on "table"
// clones the table; B+A on "sample" purges the instrument, on "table" turns the table off.
// START plays the current phrase, R+LEFT leads to the phrase view, R+DOWN to the instrument's
// table.
//
// The fields are built again whenever the view gains the focus or the instrument changes
// its sample, so the ranges of "sample", "start", "loop start" and "loop end" match the pool
// and the sample; the focus stays on the same parameter. With an empty pool the "sample"
// field keeps its value. A sample the save file names but the pool does not hold is shown
// by its name, marked missing.
//
// Main thread: buttons under the mixing lock, drawing under the grid's mutex.
#pragma once

#include "Foundation/Observable.h"
#include "UI/FieldView.h"

#include <atomic>
#include <cstdint>

class I_Instrument;
class Variable;

class InstrumentView : public FieldView, public I_Observer {
public:
  enum Mode { MODE_NORMAL = 0, MODE_A_PENDING = 1, MODE_CLONE_PENDING = 2 };

  InstrumentView(I_ViewWindow& window, ViewContext* viewContext);
  ~InstrumentView() override;

  void DrawView() override;
  void OnFocus() override;
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;
  // Draws the view again when the fields had to be rebuilt since the last drawing.
  void OnPlayerUpdate(PlayerEvent event, unsigned int tickCount) override;
  // The shown instrument changed its sample; on the main or the render thread.
  void Update(Observable& subject, void* data) override;

  I_Instrument* GetShownInstrument() const { return shown_; }

private:
  // Looks up the current instrument, builds its fields and focuses the remembered one.
  void Rebuild();
  void BuildSampleFields();
  void BuildMidiFields();
  // The variable of the focused field, or none.
  Variable* FocusedVariable() const;
  uint32_t FocusedCode() const;
  Variable* Find(uint32_t code) const;
  void StepInstrument(int delta);
  // The second A of A, A on "sample": the import dialog, or why it cannot open.
  void OpenImport();

  // Stops observing the instrument shown, when it still exists.
  void Unobserve();

  // The instrument whose fields are built, observed, and its slot in the bank.
  I_Instrument* shown_ = nullptr;
  int shownIndex_ = 0;
  uint32_t rememberedCode_ = 0;
  // Rebuilds the fields, under the mixing lock, when the instrument told of a new sample;
  // true when it did.
  bool RebuildIfChanged();
  std::atomic<bool> rebuildPending_{false};
};
