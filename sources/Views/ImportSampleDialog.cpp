// The sample import dialog; threads as the header says.
#include "Views/ImportSampleDialog.h"

#include "Model/Instruments/InstrumentBank.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Project/Project.h"
#include "Model/Samples/SamplePool.h"
#include "Player/Player.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/FileSystem.h"
#include "UI/MessageBox.h"
#include "Views/EditKeys.h"
#include "Views/ViewContext.h"

#include <algorithm>
#include <memory>

namespace {

// A folder's path as the listing gives its entries: resolved, without a trailing "/".
Path Canonical(const Path& path) {
  // Folder paths are compared as text in IsAtRoot and when the folder just left is looked for, so
  // one folder must have one spelling. "/samples/" becomes "/samples", while a lone "/" is kept.
  std::string text = path.GetCanonicalPath();
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
  }
  return Path(text);
}

bool IsHidden(const std::string& name) {
  return !name.empty() && name[0] == '.' && name != "..";
}

} // namespace

ImportSampleDialog::ImportSampleDialog(View& parent) : ModalView(parent) {
  // The paths are static: the first dialog of the run sets them, and later ones find the folder
  // where browsing stopped.
  if (!pathsSet_) {
    libraryRoot_ = Canonical(Path(SamplePool::GetInstance()->GetSampleLibPath()));
    currentFolder_ = libraryRoot_;
    pathsSet_ = true;
  }
}

void ImportSampleDialog::OnFocus() {
  SetCurrentPath(currentFolder_);
  target_ = GetViewContext()->currentInstrument;
}

bool ImportSampleDialog::IsAtRoot() const {
  return currentFolder_.GetText() == libraryRoot_.GetText();
}

void ImportSampleDialog::SetCurrentPath(const Path& path) {
  // Kept before currentFolder_ changes, to select the folder just left. The path argument may be
  // currentFolder_ itself, as OnFocus passes it, so it is not used after the assignment below.
  const Path previous = currentFolder_;
  selected_ = 0;
  top_ = 0;
  currentFolder_ = Canonical(path);
  entries_.clear();
  folders_.clear();

  std::vector<Path> listed = FileSystemService::ListSorted(currentFolder_);
  for (Path& entry : listed) {
    if (!IsHidden(entry.GetName()) && entry.IsDirectory()) {
      if (entry.GetText() == previous.GetText()) {
        // The entry is not yet added, so the present size is the index it will get.
        selected_ = static_cast<int>(entries_.size());
      }
      entries_.push_back(entry);
      folders_.push_back(true);
    }
  }
  // A second pass over the same sorted list puts the files after all folders. entries_ and
  // folders_ grow together, since both are read with the same index.
  for (Path& entry : listed) {
    const std::string name = entry.GetName();
    // The directory test keeps out a folder whose own name ends in ".wav".
    if (name.empty() || name[0] == '.' || entry.IsDirectory() || !entry.Matches("*.wav")) {
      continue;
    }
    entries_.push_back(entry);
    folders_.push_back(false);
  }
  SetDirty();
}

void ImportSampleDialog::DrawView() {
  SetWindow(28, 18);
  // The list turns forward by pages but scrolls back by single entries. With top_ at 0, selecting
  // entry 15 sets top_ to 15; going back to 14 sets it to 14, and entries 14 to 28 show.
  if (selected_ < top_) {
    top_ = selected_;
  }
  if (selected_ > top_ + kVisibleEntries - 1) {
    // A page on, the selected entry first.
    top_ = selected_;
  }
  const int count = static_cast<int>(entries_.size());
  for (int k = top_; k < count && k < top_ + kVisibleEntries; k++) {
    const size_t index = static_cast<size_t>(k);
    std::string text = entries_[index].GetName();
    if (folders_[index]) {
      text = "[" + text + "]";
    }
    // The cut comes after the brackets are added, so a long folder name loses its closing one.
    if (text.size() > static_cast<size_t>(kMaxEntryText)) {
      text.resize(kMaxEntryText);
    }
    const bool isSelected = k == selected_;
    SetColor(isSelected ? COLOR_HICOLOR2 : COLOR_FOREGROUND);
    DrawString(1, 1 + k - top_, text.c_str(), TextStyle{static_cast<uint8_t>(isSelected)});
  }
  const char* const labels[] = {"Listen", "Import", "Exit"};
  const int columns[] = {4, 11, 19};
  for (int i = 0; i < 3; i++) {
    SetColor(COLOR_FOREGROUND);
    DrawString(columns[i], 17, labels[i], TextStyle{static_cast<uint8_t>(i == button_)});
  }
}

const Path* ImportSampleDialog::Selected() const {
  // Also covers the empty list, where selected_ is 0 and the size is 0. The pointer returned leads
  // into entries_ and is good only until the folder is listed again.
  if (selected_ < 0 || selected_ >= static_cast<int>(entries_.size())) {
    return nullptr;
  }
  return &entries_[static_cast<size_t>(selected_)];
}

bool ImportSampleDialog::SelectedIsFolder() const {
  return Selected() != nullptr && folders_[static_cast<size_t>(selected_)];
}

bool ImportSampleDialog::SelectedIsFile() const {
  return Selected() != nullptr && !folders_[static_cast<size_t>(selected_)];
}

void ImportSampleDialog::Move(int n) {
  const int count = static_cast<int>(entries_.size());
  // An empty list is handled apart because std::clamp needs its lower limit not to exceed the
  // upper, here -1. With 20 entries, a page down from 10 asks for 25 and gets 19.
  selected_ = count == 0 ? 0 : std::clamp(selected_ + n, 0, count - 1);
  Player::GetInstance()->StopStreaming();
  SetDirty();
}

void ImportSampleDialog::GoUp() {
  if (!IsAtRoot()) {
    SetCurrentPath(currentFolder_.GetParent());
  }
}

void ImportSampleDialog::EnterFolder(ButtonMask mask) {
  // With UP or DOWN held the press steps through the list, so a folder reached that way is not
  // opened.
  if (button_ == BUTTON_EXIT || !SelectedIsFolder() || (mask & (BUTTON_UP | BUTTON_DOWN)) != 0) {
    return;
  }
  // A copy, because listing the next folder clears entries_, where Selected points.
  const Path entry = *Selected();
  // Goes through GoUp for its check of the library's folder; listing the entry directly would lead
  // above it.
  if (entry.GetName() == "..") {
    GoUp();
  } else {
    SetCurrentPath(entry);
  }
  SetDirty();
}

void ImportSampleDialog::Listen(const Path& file) {
  std::string reason;
  if (!Player::GetInstance()->StartStreaming(file.GetText().c_str(), &reason)) {
    const std::string text = "Can't play " + file.GetName() + ": " + reason;
    DoModal(std::make_unique<MessageBox>(*this, text.c_str(), MBBF_OK));
  }
}

void ImportSampleDialog::Import(const Path& entry) {
  SampleLoadFailure failure;
  const int index = SamplePool::GetInstance()->ImportSample(entry.GetText().c_str(), &failure);
  // Ends before the target instrument is touched, so a failed import leaves its sample and target_
  // unchanged.
  if (index < 0) {
    Trace::Error("failed to import sample");
    const std::string text = "Can't import " + failure.Text();
    DoModal(std::make_unique<MessageBox>(*this, text.c_str(), MBBF_OK));
    return;
  }
  InstrumentBank* bank = GetViewContext()->project->GetInstrumentBank();
  // target_ may be out of range once no instrument is free.
  if (target_ >= 0 && target_ < MAX_INSTRUMENT_COUNT) {
    I_Instrument* instrument = bank->GetInstrument(target_);
    // The cast below holds only for a sample instrument. For another type the sample still enters
    // the pool, and target_ stays.
    if (instrument->GetType() == IT_SAMPLE) {
      static_cast<SampleInstrument*>(instrument)->SetSample(index);
      // The next import goes to the next free instrument; with none free the sample stays in
      // the pool, given to no instrument.
      target_ = bank->GetNextFreeInstrument();
    }
  }
  SetDirty();
}

void ImportSampleDialog::ProcessButtonMask(ButtonMask mask, bool pressed) {
  if (!pressed) {
    return;
  }
  using EditKeys::Has;
  using EditKeys::Only;
  Player* player = Player::GetInstance();
  if ((mask & BUTTON_A) != 0) {
    // The move comes first, so the button acts on the entry reached: A+DOWN with "Import" chosen
    // imports the next file.
    if ((mask & BUTTON_UP) != 0) {
      Move(-1);
    } else if ((mask & BUTTON_DOWN) != 0) {
      Move(1);
    }
    EnterFolder(mask);
    if (button_ == BUTTON_EXIT) {
      player->StopStreaming();
      EndModal(0);
    } else if (SelectedIsFile()) {
      const Path file = *Selected();
      if (button_ == BUTTON_LISTEN) {
        Listen(file);
      } else {
        Import(file);
      }
    }
    SetDirty();
    return;
  }
  if ((mask & BUTTON_START) != 0 && (mask & BUTTON_B) == 0) {
    if ((mask & BUTTON_UP) != 0) {
      Move(-1);
    } else if ((mask & BUTTON_DOWN) != 0) {
      Move(1);
    }
    if ((mask & BUTTON_LEFT) != 0) {
      if (SelectedIsFile()) {
        // Done before GoUp, which replaces the list that Selected points into.
        Listen(*Selected());
      }
      GoUp();
    } else {
      EnterFolder(mask);
      if (SelectedIsFile()) {
        const Path file = *Selected();
        Listen(file);
        // Listen opens a message box when the file does not play. An open box therefore means the
        // import is not tried.
        if ((mask & BUTTON_RIGHT) != 0 && !HasModalView()) {
          player->StopStreaming();
          Import(file);
        }
      }
    }
    SetDirty();
    return;
  }
  if (Only(mask, BUTTON_UP)) {
    Move(-1);
  } else if (Only(mask, BUTTON_DOWN)) {
    Move(1);
  } else if (Only(mask, BUTTON_LEFT)) {
    // Adding 2 is one step back around three buttons: from Listen, (0 + 2) % 3 = 2, which is Exit.
    button_ = (button_ + 2) % 3;
    SetDirty();
  } else if (Only(mask, BUTTON_RIGHT)) {
    button_ = (button_ + 1) % 3;
    SetDirty();
  } else if (Has(mask, BUTTON_B | BUTTON_UP)) {
    // Move holds the page step within the list, so near an end it stops at the first or last
    // entry.
    Move(-kVisibleEntries);
  } else if (Has(mask, BUTTON_B | BUTTON_DOWN)) {
    Move(kVisibleEntries);
  }
}
