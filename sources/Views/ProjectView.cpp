// The project view. Main thread, under the mixing lock (button handling).
#include "Views/ProjectView.h"

#include "Foundation/Variables/WatchedVariable.h"
#include "Model/Journal/ProjectJournal.h"
#include "Model/Project/ProjectFiles.h"
#include "Model/Project/I_MidiOutputs.h"
#include "Model/Project/Project.h"
#include "Player/Player.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"
#include "UI/Fields/UIActionField.h"
#include "UI/Fields/UIIntVarField.h"
#include "UI/Fields/UITempoField.h"
#include "UI/I_ViewWindow.h"
#include "UI/MessageBox.h"
#include "Views/NewProjectDialog.h"
#include "Views/NullView.h"
#include "Views/ProjectCopy.h"
#include "Views/RestoreSaveDialog.h"
#include "Views/ViewContext.h"

namespace {

// Builds the project screen as a list of fields and carries out the actions chosen on it. Variable
// fields are bound directly to the project's variables, while action fields and the tempo field
// notify this view, whose Update either repaints the tempo or passes the action's id to RunAction.
// Loading, saving, restoring and quitting are refused while the player runs, and losing unsaved
// changes needs a yes first. Opening, closing and quitting are not done here but sent to the
// window as messages.
constexpr const char* kNotWhilePlaying = "Not while playing";

struct ActionRow {
  const char* name;
  uint32_t id;
  int row;
};

// The actions in list order, each at column 10 on its screen row. The MIDI field sits
// between "Save Song As" and "Exit".
constexpr ActionRow kActions[] = {
    {"Compact Sequencer", ProjectView::kCompactSequencer, 8},
    {"Compact Instruments", ProjectView::kCompactInstruments, 9},
    {"Load Song", ProjectView::kLoadSong, 11},
    {"Save Song", ProjectView::kSaveSong, 12},
    {"Save Song As", ProjectView::kSaveSongAs, 13},
};
constexpr int kMidiRow = 15;
constexpr int kExitRow = 17;
// Below "Exit", so that the fields above keep their places.
constexpr int kRestoreSaveRow = 19;

// A missing player counts as stopped, so the file actions stay available without one.
bool PlayerRunning() {
  Player* player = Player::GetInstance();
  return player != nullptr && player->IsRunning();
}

} // namespace

ProjectView::ProjectView(I_ViewWindow& window, ViewContext* viewContext)
    : FieldView(window, viewContext), project_(viewContext->project) {
  const int x = GetAnchor().x;
  // The cast is unchecked: the project must create its tempo variable as a WatchedVariable.
  auto* tempo = static_cast<WatchedVariable*>(project_->FindVariable(VAR_TEMPO));
  tempoField_ = new UITempoField(kTempoAction, {x, 4}, *tempo, *project_, "tempo: %d [%2.2x]  ",
                                 60, 400, 1, 10);
  tempoField_->AddObserver(*this);
  Insert(tempoField_);
  Insert(new UIIntVarField({x, 5}, *project_->FindVariable(VAR_MASTERVOL), "master: %d", 10, 200,
                           1, 10, 0));
  Insert(new UIIntVarField({x, 6}, *project_->FindVariable(VAR_TRANSPOSE), "transpose: %3.2d",
                           -48, 48, 1, 12, 0));
  for (const ActionRow& action : kActions) {
    auto* field = new UIActionField(action.name, action.id, {x, action.row});
    field->AddObserver(*this);
    Insert(field);
  }
  // One past the last device is no device ("(null)"): no MIDI output at the next start.
  I_MidiOutputs* outputs = I_MidiOutputs::GetInstance();
  // With two outputs the range is 0 to 2, where 0 and 1 are devices and 2 is none. Without an
  // outputs object the only value is 0.
  const int devices = outputs != nullptr ? outputs->GetOutputCount() : 0;
  Insert(new UIIntVarField({x, kMidiRow}, *project_->FindVariable(VAR_MIDIDEVICE), "MIDI: %s", 0,
                           devices, 1, 1, 0));
  auto* exit = new UIActionField("Exit", kExit, {x, kExitRow});
  exit->AddObserver(*this);
  Insert(exit);
  auto* restore = new UIActionField("Restore Save", kRestoreSave, {x, kRestoreSaveRow});
  restore->AddObserver(*this);
  Insert(restore);
}

ProjectView::~ProjectView() {
  // The action fields are found by type, so "Exit" and "Restore Save" are covered along with the
  // rows of the table. The tempo field is detached through its own pointer. This has to happen in
  // the destructor body, while the view is still whole.
  for (Node* node = Head(); node != nullptr; node = node->next) {
    if (auto* action = dynamic_cast<UIActionField*>(node->item)) {
      action->RemoveObserver(*this);
    }
  }
  tempoField_->RemoveObserver(*this);
}

std::string ProjectView::Title() {
  return "Project - " + NullView::Banner();
}

void ProjectView::DrawView() {
  ClearScreen();
  SetColor(COLOR_FOREGROUND);
  DrawString(0, 0, Title().c_str(), TextStyle{});
  DrawFields();
  if (!statusLine_.empty()) {
    SetColor(COLOR_FOREGROUND);
    DrawString(GetAnchor().x, kStatusRow, statusLine_.c_str(), TextStyle{});
  }
  DrawMap();
}

void ProjectView::ProcessButtonMask(ButtonMask mask, bool pressed) {
  if (!pressed) {
    return;
  }
  // The status line tells of the last action only.
  if (!statusLine_.empty()) {
    // Cleared before the fields get the press, since an action run by that same press may set a
    // new text, which clearing afterwards would wipe out.
    statusLine_.clear();
    SetDirty();
  }
  FieldView::ProcessButtonMask(mask, pressed);
  const bool r = (mask & BUTTON_R) != 0;
  if ((mask & BUTTON_START) != 0 && !r) {
    Player::GetInstance()->OnStartButton(Player::PM_SONG, GetViewContext()->StartPoint(), false);
    return;
  }
  if (r && (mask & BUTTON_DOWN) != 0) {
    SwitchView(VIEW_SONG);
  }
}

void ProjectView::Update(Observable&, void* data) {
  // The notifying field passes a pointer to a 32-bit action id; without one there is nothing to
  // run.
  if (!IsVisible() || data == nullptr) {
    return;
  }
  const uint32_t action = *static_cast<const uint32_t*>(data);
  if (action == kTempoAction) {
    tempoField_->Draw(GetWindow(), 0);
    SetDirty();
    return;
  }
  // The pressed action shows released while it runs.
  UIField* focus = GetFocus();
  if (focus != nullptr) {
    // Focus is taken off only for this drawing, and Present puts it on the screen before an action
    // that may take long. Focus is given back before the action starts, so the action finds the
    // field focused as before.
    focus->ClearFocus();
    focus->Draw(GetWindow(), 0);
    GetWindow().Present();
    focus->SetFocus();
  }
  RunAction(action);
  if (focus != nullptr) {
    focus->Draw(GetWindow(), 0);
  }
  SetDirty();
}

void ProjectView::RunAction(uint32_t action) {
  // Compacting does not look at this flag and is allowed during playback; the actions that read,
  // write or leave the project do.
  const bool playing = PlayerRunning();
  switch (action) {
  case kCompactSequencer:
    project_->PurgeSequencer();
    break;
  case kCompactInstruments:
    DoModal(std::make_unique<MessageBox>(*this, "Purge unused samples from disk ?",
                                         MBBF_YES | MBBF_NO),
            [this](View&, ModalView& box) {
              // Both answers purge the instruments. The answer only decides the argument: true for
              // yes, false for anything else.
              project_->PurgeInstruments(box.GetReturnCode() == MBL_YES);
            });
    break;
  case kLoadSong:
    if (playing) {
      Tell(kNotWhilePlaying);
    } else {
      // Asked only once playback is ruled out, so the user does not confirm something that is then
      // refused.
      if (HasUnsavedChanges()) {
        Ask("Load song and lose unsaved changes ?", &ProjectView::LoadSong);
      } else {
        LoadSong();
      }
    }
    break;
  case kSaveSong:
    if (playing) {
      Tell(kNotWhilePlaying);
    } else {
      SaveSong();
    }
    break;
  case kSaveSongAs:
    if (playing) {
      Tell(kNotWhilePlaying);
    } else {
      SaveSongAs();
    }
    break;
  case kExit:
    if (playing) {
      Tell("Duh ! Not while playing");
    } else {
      if (HasUnsavedChanges()) {
        Ask("Quit and lose unsaved changes ?", &ProjectView::Quit);
      } else {
        Quit();
      }
    }
    break;
  case kRestoreSave:
    if (playing) {
      Tell(kNotWhilePlaying);
    } else {
      RestoreSave();
    }
    break;
  default:
    break;
  }
}

void ProjectView::Tell(const std::string& text) {
  DoModal(std::make_unique<MessageBox>(*this, text.c_str(), MBBF_OK));
}

void ProjectView::Ask(const char* question, void (ProjectView::*onYes)()) {
  // The callback keeps its own copy of the member pointer, so it does not depend on the arguments
  // of Ask still existing when the box closes.
  DoModal(std::make_unique<MessageBox>(*this, question, MBBF_YES | MBBF_NO),
          [this, onYes](View&, ModalView& box) {
            if (box.GetReturnCode() == MBL_YES) {
              (this->*onYes)();
            }
          });
}

bool ProjectView::HasUnsavedChanges() const {
  const ViewContext* context = GetViewContext();
  // Without a journal nothing tells: as if there were changes, so the question is asked.
  return context == nullptr || context->journal == nullptr || context->journal->HasUnsavedChanges();
}

// Returns true only when the song was written, and has already told the user when it was not, so
// callers just stop on false. The action name serves only the log entry.
bool ProjectView::SaveInPlace(const char* action) {
  Result saved = ProjectFiles::SaveSong();
  if (saved.Failed()) {
    Trace::Error("%s: %s", action, saved.GetDescription().c_str());
    Tell("Song not saved:\n" + saved.GetMessage());
    return false;
  }
  // The journal is marked only after a successful save; after a failed one the questions about
  // unsaved changes still appear. A missing journal does not turn the save into a failure.
  if (GetViewContext() != nullptr && GetViewContext()->journal != nullptr) {
    GetViewContext()->journal->MarkSaved();
  }
  return true;
}

void ProjectView::SaveSong() {
  if (SaveInPlace("Save Song")) {
    // Shown at the next drawing, which Update requests once the action returns. A failure leaves
    // the line empty because a box has reported it.
    statusLine_ = "Song saved";
  }
}

void ProjectView::RestoreSave() {
  std::vector<ProjectFiles::SavedVersion> versions = ProjectFiles::ListHistory();
  if (versions.empty()) {
    Tell("No earlier saves");
    return;
  }
  // The list is moved into the dialog, so from here on the choice must be read from the dialog and
  // not from the local list.
  DoModal(std::make_unique<RestoreSaveDialog>(*this, std::move(versions)),
          [this](View&, ModalView& dialog) {
            if (dialog.GetReturnCode() != RestoreSaveDialog::kChosen) {
              return;
            }
            const ProjectFiles::SavedVersion& choice =
                static_cast<RestoreSaveDialog&>(dialog).GetChoice();
            // The path is copied into a member because the choice belongs to the first dialog,
            // while the second box's callback needs the path later.
            restoreTarget_ = choice.path;
            const std::string question =
                "Load the save of\n" + choice.date + " ?" +
                (HasUnsavedChanges() ? "\nUnsaved changes are lost" : "");
            DoModal(std::make_unique<MessageBox>(*this, question.c_str(), MBBF_YES | MBBF_NO),
                    [this](View&, ModalView& box) {
                      if (box.GetReturnCode() == MBL_YES) {
                        // The message carries a bare pointer to the characters, so the string
                        // behind it has to be a member that outlives this callback.
                        SendMessage(VM_RESTORE_SAVE, const_cast<char*>(restoreTarget_.c_str()));
                      }
                    });
          });
}

void ProjectView::SaveSongAs() {
  // The project is saved in place first, so the copy holds what is on screen and the folder
  // it came from keeps it too. Without that save there is nothing sound to copy.
  if (!SaveInPlace("Save Song As")) {
    return;
  }
  DoModal(std::make_unique<NewProjectDialog>(*this), [this](View&, ModalView& dialog) {
    // A return code of zero or less starts no copy, but the save in place made before the dialog
    // remains.
    if (dialog.GetReturnCode() > 0) {
      CopyProject(static_cast<NewProjectDialog&>(dialog).GetName());
    }
  });
}

void ProjectView::CopyProject(const std::string& name) {
  std::string source = Path("project:").GetPath();
  // Trailing slashes are dropped so that paths can be joined with a single one: "/a/b//" becomes
  // "/a/b". The size check leaves a lone "/" as it is.
  while (source.size() > 1 && source.back() == '/') {
    source.pop_back();
  }
  std::string root = Path("root:").GetPath();
  while (root.size() > 1 && root.back() == '/') {
    root.pop_back();
  }
  const std::string target = root + "/" + name;
  Result copied = ProjectCopy::Copy(source, target);
  // On failure no load message is sent, so the project that was open stays open.
  if (copied.Failed()) {
    Tell("Song not copied:\n" + copied.GetMessage());
    return;
  }
  // Kept in a member for the same reason as the restore path: the message holds only a pointer to
  // its characters.
  loadTarget_ = target;
  SendMessage(VM_LOAD_PROJECT, const_cast<char*>(loadTarget_.c_str()));
}

// Sends the request without any check of its own; RunAction has to rule out playback and ask about
// unsaved changes before calling it. The same holds for Quit.
void ProjectView::LoadSong() {
  SendMessage(VM_CLOSE_PROJECT);
}

void ProjectView::Quit() {
  SendMessage(VM_QUIT);
}
