/*
 * Lists the folders of one directory at a time and ends with either a project path or a plain
 * exit. SetCurrentPath rebuilds the list and resets selection, scroll and button, so callers that
 * want to keep any of these put them back after it. Key presses only change indices, and DrawView
 * then scrolls the list to the selection. Loading and creating both store the path in selection_
 * before they end the dialog with 1.
 */
#include "Views/SelectProjectDialog.h"

#include "System/Console/Trace.h"
#include "System/FileSystem/FileSystem.h"
#include "UI/MessageBox.h"
#include "Views/NewProjectDialog.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

// The remainder of a negative value is negative in C++, hence the second step: Wrap(-1, 3) gives
// -1, then 2. count must not be 0.
int Wrap(int value, int count) {
  return ((value % count) + count) % count;
}

} // namespace

SelectProjectDialog::SelectProjectDialog(View& parent) : ModalView(parent) {}

bool SelectProjectDialog::IsProjectName(const std::string& name) {
  // A bare "mofu" is no project. EntryText relies on this length check when it reads name[4].
  if (name.size() <= 4) {
    return false;
  }
  std::string prefix = name.substr(0, 4);
  std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return prefix == "mofu";
}

std::string SelectProjectDialog::EntryText(const std::string& name) {
  std::string text;
  if (IsProjectName(name)) {
    // Only one separator is dropped, so "mofu__A" is listed as " _A".
    const bool separated = std::isalnum(static_cast<unsigned char>(name[4])) == 0;
    text = " " + name.substr(separated ? 5 : 4);
  } else {
    text = "[" + name + "]";
  }
  // Text starts at column 1 of a 32-column window, so 31 characters fill the row. A long bracketed
  // name loses its closing bracket.
  if (text.size() > static_cast<size_t>(kMaxEntryText)) {
    text.resize(kMaxEntryText);
  }
  return text;
}

void SelectProjectDialog::OnFocus() {
  // This resets selected_ to 0, so the remembered index is applied after it.
  SetCurrentPath(lastFolder_);
  const int count = static_cast<int>(entries_.size());
  // The folder may have fewer entries than when the index was remembered.
  selected_ = count == 0 ? 0 : std::min(lastIndex_, count - 1);
}

void SelectProjectDialog::SetCurrentPath(const Path& path) {
  button_ = BUTTON_LOAD;
  currentFolder_ = path;
  entries_.clear();

  for (Path& entry : FileSystemService::ListSorted(path)) {
    const std::string name = entry.GetName();
    // ".cache" is hidden, while ".." passes, as does any other name that starts with two dots.
    const bool hidden = !name.empty() && name[0] == '.' && name.compare(0, 2, "..") != 0;
    if (!hidden && entry.IsDirectory()) {
      entries_.push_back(entry);
    }
  }
  top_ = 0;
  selected_ = 0;
  SetDirty();
}

void SelectProjectDialog::DrawView() {
  SetWindow(32, 23);
  if (selected_ < top_) {
    top_ = selected_;
  }
  // With entry 25 selected and top_ at 0, top_ becomes 6 and entries 6 to 25 are shown.
  if (selected_ > top_ + kVisibleEntries - 1) {
    top_ = selected_ - (kVisibleEntries - 1);
  }
  const int count = static_cast<int>(entries_.size());
  for (int k = top_; k < count && k < top_ + kVisibleEntries; k++) {
    const bool isSelected = k == selected_;
    SetColor(isSelected ? COLOR_HICOLOR2 : COLOR_FOREGROUND);
    const std::string text = EntryText(entries_[static_cast<size_t>(k)].GetName());
    DrawString(1, 1 + k - top_, text.c_str(), TextStyle{static_cast<uint8_t>(isSelected)});
  }
  SetColor(COLOR_FOREGROUND);
  const char* const labels[] = {"Load", "New", "Exit"};
  const int columns[] = {6, 15, 22};
  for (int i = 0; i < 3; i++) {
    DrawString(columns[i], 22, labels[i], TextStyle{static_cast<uint8_t>(i == button_)});
  }
}

void SelectProjectDialog::ProcessButtonMask(ButtonMask mask, bool pressed) {
  if (!pressed) {
    return;
  }
  const int count = static_cast<int>(entries_.size());
  if ((mask & BUTTON_A) != 0) {
    switch (button_) {
    case BUTTON_LOAD:
      Load();
      break;
    case BUTTON_NEW:
      DoModal(std::make_unique<NewProjectDialog>(*this), [this](View&, ModalView& dialog) {
        // The name is read here because the callback still has the dialog at hand.
        if (dialog.GetReturnCode() > 0) {
          CreateProject(static_cast<NewProjectDialog&>(dialog).GetName());
        }
      });
      break;
    default:
      EndModal(0);
      break;
    }
    return;
  }
  if ((mask & BUTTON_B) != 0) {
    // The mask must match exactly, so B with both directions does nothing. The empty check also
    // keeps Wrap from dividing by zero.
    if (count == 0 || (mask != (BUTTON_B | BUTTON_UP) && mask != (BUTTON_B | BUTTON_DOWN))) {
      return;
    }
    const int move = (mask & BUTTON_UP) != 0 ? -kVisibleEntries : kVisibleEntries;
    // Paging wraps by entries: with 45 of them, 30 plus 20 lands on 5. top_ may then miss the
    // selection until DrawView corrects it.
    selected_ = Wrap(selected_ + move, count);
    top_ = std::max(0, top_ + move);
    SetDirty();
    return;
  }
  // Comparing the whole mask ignores combinations, which return without a redraw.
  switch (mask) {
  case BUTTON_UP:
  case BUTTON_DOWN:
    if (count == 0) {
      return;
    }
    selected_ = Wrap(selected_ + (mask == BUTTON_UP ? -1 : 1), count);
    break;
  case BUTTON_LEFT:
    button_ = Wrap(button_ - 1, 3);
    break;
  case BUTTON_RIGHT:
    button_ = Wrap(button_ + 1, 3);
    break;
  default:
    return;
  }
  SetDirty();
}

void SelectProjectDialog::Load() {
  if (entries_.empty()) {
    return;
  }
  // A copy, not a reference: SetCurrentPath clears entries_ and still uses its argument
  // afterwards.
  const Path entry = entries_[static_cast<size_t>(selected_)];
  const std::string name = entry.GetName();
  if (IsProjectName(name)) {
    selection_ = entry;
    // Remembered only for a project picked from the list; CreateProject leaves both values alone.
    lastFolder_ = currentFolder_;
    lastIndex_ = selected_;
    EndModal(1);
    return;
  }
  if (name == "..") {
    // Going to the parent keeps ".." from being appended to the current path.
    SetCurrentPath(currentFolder_.GetParent());
    return;
  }
  SetCurrentPath(entry);
}

void SelectProjectDialog::CreateProject(const std::string& name) {
  FileSystem* fs = FileSystem::GetInstance();
  const Path project = currentFolder_.Descend(name);
  const Path samples = project.Descend("samples");
  Trace::Log("TMP", "creating project at %s", project.GetPath().c_str());
  Result made = fs != nullptr ? fs->MakeDir(project.GetPath().c_str()) : Result("No file system");
  // A missing file system has already become a failed result, so fs is not null in this branch.
  if (made.Succeeded()) {
    Trace::Log("TMP", "creating samples dir at %s", samples.GetPath().c_str());
    made = fs->MakeDir(samples.GetPath().c_str());
  }
  if (made.Failed()) {
    Trace::Error("%s", made.GetDescription().c_str());
    // The list shows what did get created; the selection and the button stay.
    const int selected = selected_;
    const int button = button_;
    SetCurrentPath(currentFolder_);
    // The new listing may be shorter than the old one, so the index is limited to its last entry.
    selected_ = entries_.empty() ? 0 : std::min(selected, static_cast<int>(entries_.size()) - 1);
    button_ = button;
    DoModal(std::make_unique<MessageBox>(*this, made.GetMessage().c_str(), MBBF_OK));
    return;
  }
  selection_ = project;
  EndModal(1);
}
