// The project's own screen: tempo (B taps it, B+LEFT and B+RIGHT nudge it), master volume,
// transposition and the MIDI output device as fields, and the actions on the project as a
// whole - compact the sequencer and the instruments, load another song, save, save a copy
// under a new name, exit. Actions that would replace, save or copy the song, and "Exit", are
// refused while the player runs. A failed save says why in a message box and keeps the
// previous save file; a save that succeeds says so on the status line below the fields,
// until the next key. START plays the song from the song cursor, R+DOWN goes to the song
// view. Main thread, under the mixing lock (button handling).
#pragma once

#include "Foundation/FourCC.h"
#include "Foundation/Observable.h"
#include "UI/FieldView.h"

#include <cstdint>
#include <string>

class Project;
class UITempoField;

class ProjectView : public FieldView, public I_Observer {
public:
  static constexpr uint32_t kTempoAction = FourCC("TMPO");
  static constexpr uint32_t kCompactSequencer = FourCC("CSEQ");
  static constexpr uint32_t kCompactInstruments = FourCC("CINS");
  static constexpr uint32_t kLoadSong = FourCC("LOAD");
  static constexpr uint32_t kSaveSong = FourCC("SAVE");
  static constexpr uint32_t kSaveSongAs = FourCC("SVAS");
  static constexpr uint32_t kExit = FourCC("EXIT");
  static constexpr uint32_t kRestoreSave = FourCC("RSTR");
  // The row of the status line (a save that succeeded), below the fields.
  static constexpr int kStatusRow = 20;

  ProjectView(I_ViewWindow& window, ViewContext* viewContext);
  ~ProjectView() override;

  void DrawView() override;
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;
  // An action field was clicked, or the tempo changed.
  void Update(Observable& subject, void* data) override;

  // "Project - " and the program's banner.
  static std::string Title();
  const std::string& GetStatusLine() const { return statusLine_; }

private:
  void RunAction(uint32_t action);
  // A message box with a single "Ok".
  void Tell(const std::string& text);
  // A "Yes"/"No" box ("No" chosen); onYes runs when it closes with "Yes".
  void Ask(const char* question, void (ProjectView::*onYes)());
  void SaveSong();
  // Saves in place (the previous save goes to the history) and tells the journal; false
  // with a message box when the save failed.
  bool SaveInPlace(const char* action);
  bool HasUnsavedChanges() const;
  // The saves of the history to choose from, then the chosen one opened (asked first).
  void RestoreSave();
  void SaveSongAs();
  void CopyProject(const std::string& name);
  std::string restoreTarget_;
  void LoadSong();
  void Quit();

  Project* project_;
  UITempoField* tempoField_ = nullptr;
  std::string statusLine_;
  // The folder a VM_LOAD_PROJECT message points to until the window has read it.
  std::string loadTarget_;
};
