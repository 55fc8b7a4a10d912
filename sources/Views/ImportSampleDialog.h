// The sample import dialog, opened by the instrument view over itself: browses the sample
// library ("SAMPLELIB", by default "root:samplelib") for WAV files, plays a file before it is
// loaded (the pre-listen streamer on bus 8), and imports it: the file is copied into the
// project's samples folder, added to the sample pool and given to the target instrument,
// after which the target is the next free sample instrument, so files imported in a row fill
// consecutive instruments.
//
// The list shows the folders (in brackets, ".." among them) and then the WAV files of the
// current folder, each group sorted by name, fifteen at a time; browsing never goes above the
// library's folder, and the dialog reopens in the folder where it was left. The buttons
// "Listen", "Import" and "Exit" act with A; START listens without moving the button,
// START+RIGHT imports, START+LEFT goes up a folder, START with UP or DOWN steps through the
// list and plays each file reached. A file that does not play or import is named in a
// message box with the reason; the project stays as it was.
//
// Main thread: buttons under the mixing lock, drawing under the grid's mutex.
#pragma once

#include "System/FileSystem/Path.h"
#include "UI/ModalView.h"

#include <string>
#include <vector>

class ImportSampleDialog : public ModalView {
public:
  enum Button { BUTTON_LISTEN = 0, BUTTON_IMPORT = 1, BUTTON_EXIT = 2 };
  static constexpr int kVisibleEntries = 15;
  static constexpr int kMaxEntryText = 27;

  explicit ImportSampleDialog(View& parent);

  void DrawView() override;
  // Lists the current folder again; the target is the view context's current instrument.
  void OnFocus() override;
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;

  // Lists a folder: its folders but hidden ones (".." included), then its files that match
  // "*.wav" but hidden ones, each group by path. The folder just left is selected.
  void SetCurrentPath(const Path& path);
  bool IsAtRoot() const;
  // Imports the file into the project and gives it to the target instrument.
  void Import(const Path& entry);

  const std::vector<Path>& GetEntries() const { return entries_; }
  int GetSelected() const { return selected_; }
  int GetTop() const { return top_; }
  int GetButton() const { return button_; }
  int GetTargetInstrument() const { return target_; }

  // The library's folder and the folder last listed, for the whole run.
  static const Path& GetLibraryRoot() { return libraryRoot_; }
  static const Path& GetCurrentFolder() { return currentFolder_; }

private:
  // Moves the selection by n within the list and stops what is playing.
  void Move(int n);
  // A and START on a folder: lists it, or the parent on "..".
  void EnterFolder(ButtonMask mask);
  // Plays the file, or says why it does not play.
  void Listen(const Path& file);
  // The selected entry, or none with an empty list.
  const Path* Selected() const;
  bool SelectedIsFolder() const;
  bool SelectedIsFile() const;
  // Lists the folder above the current one, unless it is the library's.
  void GoUp();

  std::vector<Path> entries_;
  std::vector<bool> folders_;
  int selected_ = 0;
  int top_ = 0;
  int button_ = BUTTON_LISTEN;
  int target_ = 0;

  static inline bool pathsSet_ = false;
  static inline Path libraryRoot_;
  static inline Path currentFolder_;
};
