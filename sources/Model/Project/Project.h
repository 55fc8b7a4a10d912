// An open project: the song, the instrument bank and the project-wide settings (tempo,
// master volume, wrap, transposition, MIDI output), with tap tempo, the tempo nudge and the
// two purges. The section "PROJECT" of the save file, which also carries the file's version.
// Built, restored, saved and purged on the main thread; the player reads the tempo,
// transposition and master volume and decays the nudge under the mixing lock.
#pragma once

#include "Foundation/FourCC.h"
#include "Foundation/Variables/VariableContainer.h"
#include "Foundation/Variables/WatchedVariable.h"
#include "Model/Instruments/InstrumentBank.h"
#include "Model/Persistency/Persistent.h"
#include "Model/Song/Song.h"

#include <memory>
#include <string>
#include <vector>

constexpr uint32_t VAR_TEMPO = FourCC("TMPO");
constexpr uint32_t VAR_MASTERVOL = FourCC("MSTR");
constexpr uint32_t VAR_WRAP = FourCC("WRAP");
constexpr uint32_t VAR_TRANSPOSE = FourCC("TRSP");
constexpr uint32_t VAR_MIDIDEVICE = FourCC("MIDI");

// The version this program writes ("1.3"), times 100.
constexpr int PROJECT_VERSION = 130;

class Project : public Persistent, public VariableContainer, public I_Observer {
public:
  Project();
  ~Project() override;

  Song* GetSong() { return song_.get(); }
  InstrumentBank* GetInstrumentBank() { return instrumentBank_.get(); }

  // "tempo" plus the nudge.
  int GetTempo();
  int GetMasterVolume();
  // "transpose", less 128 when above 128.
  int GetTranspose();
  bool GetWrap();

  void NudgeTempo(int delta);
  // One step of the nudge back towards 0; once per tick.
  void DecayTempoNudge();
  int GetTempoNudge() const { return tempoNudge_; }
  void OnTempoTap();

  // Empties the chains no song cell names and the phrases no chain names.
  void PurgeSequencer();
  // Resets the instruments no phrase names and, with removeSamples, deletes the pool
  // samples no sample instrument names.
  void PurgeInstruments(bool removeSamples);

  // The "midi" choice reaches the MIDI service.
  void Update(Observable& subject, void* data) override;

  // The version of the save file this project was restored from (times 100; 0 when it had
  // no "PROJECT" section or there was no file).
  int GetRestoredVersion() const { return restoredVersion_; }

protected:
  void SaveContent(tinyxml2::XMLElement* element) override;
  void RestoreContent(tinyxml2::XMLElement* element) override;

private:
  void BuildMidiDeviceList();

  std::unique_ptr<Song> song_;
  std::unique_ptr<InstrumentBank> instrumentBank_;
  std::vector<std::string> midiDeviceNames_;
  std::vector<const char*> midiDeviceList_;
  WatchedVariable* midiDevice_ = nullptr;
  int tempoNudge_ = 0;
  int tapTimes_[3] = {0, 0, 0};
  int tapCount_ = 0;
  int restoredVersion_ = 0;
};
