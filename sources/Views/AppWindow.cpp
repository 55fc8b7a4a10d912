/*
 * Turns window events into a set of held buttons for the current view, and opens, closes and
 * switches what that view belongs to. Views send their wishes through Update: a view switch
 * happens at once, while loading, closing, restoring and quitting are only noted. ProcessEvent
 * acts on those notes after the view's code has returned and the mixer is unlocked, because
 * closing a project deletes its views. LoadProject builds the project with its context, journal,
 * recovery keeper and views, and CloseProject takes them down in dependency order. While no
 * project is open, nullView_ is current and carries the selection dialog.
 */
#include "Views/AppWindow.h"

#include "Audio/PlayerMixer.h"
#include "Controls/EventDispatcher.h"
#include "Midi/MidiService.h"
#include "Model/Journal/ProjectJournal.h"
#include "Model/Project/Project.h"
#include "Model/Project/ProjectFiles.h"
#include "Model/Project/ProjectLoader.h"
#include "Player/Player.h"
#include "Player/PlayerNotice.h"
#include "Player/SampleEngine.h"
#include "System/Console/Trace.h"
#include "System/Config.h"
#include "System/System.h"
#include "UI/I_GUIWindowFactory.h"
#include "UI/MessageBox.h"
#include "Views/ChainView.h"
#include "Views/GrooveView.h"
#include "Views/InstrumentView.h"
#include "Views/MixerView.h"
#include "Views/NullView.h"
#include "Views/PhraseView.h"
#include "Views/PlayerNoticeRelay.h"
#include "Views/ProjectView.h"
#include "Views/RecoveryKeeper.h"
#include "System/Timer/Timer.h"
#include "Views/SelectProjectDialog.h"
#include "Views/SongView.h"
#include "Views/TableView.h"
#include "Views/UIController.h"
#include "Views/ViewContext.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int kStatusRow = 12;
constexpr size_t kMaxStatusLength = 79;
constexpr ButtonMask kUndoKeys = BUTTON_L | BUTTON_LEFT;
constexpr ButtonMask kRedoKeys = BUTTON_L | BUTTON_RIGHT;
// Where the view's own cursor starts in a journal cursor: after the view type and the view
// context's eleven cursor fields.
constexpr int kViewCursorAt = 12;
// The view's part takes values 12 to 19, so fewer than 20 values would let SaveCursor write past
// the end.
static_assert(kViewCursorAt + ViewCursor::kValues <= JournalCursor::kValues,
              "the journal's cursor holds the view's");

} // namespace

AppWindow* AppWindow::Create(const WindowParams& params) {
  I_GUIWindowFactory* factory = I_GUIWindowFactory::GetInstance();
  // Without a factory there is no window, and the caller gets null.
  if (factory == nullptr) {
    return nullptr;
  }
  return new AppWindow(factory->CreateWindowImp(params));
}

AppWindow::AppWindow(I_GUIWindowImp* imp) : GUIWindow(imp) {
  EventDispatcher::GetInstance()->SetWindow(this);
  Status::Install(this);
  if (MidiService* midi = MidiService::GetInstance()) {
    midi->Init();
  }
  palette_.ReadConfig();
  FillBackground(palette_.Get(COLOR_BACKGROUND));

  playerNotices_ = std::make_unique<PlayerNoticeRelay>(*Player::GetInstance());
  // Player notices arrive in the same Update as the views' messages and are told apart by their
  // type.
  playerNotices_->AddObserver(*this);
  if (TimerService* timers = TimerService::GetInstance()) {
    recoveryTimer_.reset(timers->CreateTimer());
    if (recoveryTimer_) {
      // ProcessEvent checks the recovery keeper only after an event; the timer has it checked
      // while no button is touched as well.
      recoveryTimer_->AddObserver(recoveryTick_);
      recoveryTimer_->SetPeriod(1000.0f);
      recoveryTimer_->Start();
    }
  }

  nullView_ = std::make_unique<NullView>(*this);
  // Redraw uses currentView_ without a test, so it has to be set before the first drawing below.
  currentView_ = nullView_.get();
  nullView_->SetDirty();
  // A project named by the configuration opens instead (OpenStartProject); the selection
  // comes when it is closed, or at once when it cannot be opened.
  const char* start = Config::GetInstance()->GetValue("OPENPROJECT");
  startProject_ = start != nullptr ? start : "";
  if (startProject_.empty()) {
    OfferSelection();
  }

  grid_.ClearTextBuffer(true);
  Redraw();
}

AppWindow::~AppWindow() {
  if (recoveryTimer_) {
    // Stopped before the project is closed, so that no further ticks are started while the
    // recovery keeper is taken down.
    recoveryTimer_->Stop();
    recoveryTimer_->RemoveObserver(recoveryTick_);
  }
  if (project_) {
    // Whatever was not saved stays in the recovery file.
    CloseProject(false, false);
  }
  // Another status object may have been installed since; that one is left in place.
  if (Status::GetInstance() == this) {
    Status::Install(nullptr);
  }
  EventDispatcher::GetInstance()->SetWindow(nullptr);
  if (MidiService* midi = MidiService::GetInstance()) {
    midi->CloseDevice();
  }
}

void AppWindow::ProcessEvent(WindowEvent& event) {
  // These two requests last for one event. Those to load, close, recover or restore stay set until
  // they are carried out below.
  quitRequested_ = false;
  redrawRequested_ = false;

  // Buttons and everything they edit never run while a tick is computed.
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  // Held only while the event is handled; projects are closed and loaded after the unlock.
  mixer->Lock();
  switch (event.type) {
  case KEY_PRESSED:
    held_ = static_cast<ButtonMask>(held_ | ButtonOf(event.button));
    Trace::Debug("Window event %d button %d held %03X", event.type, event.button,
                 static_cast<unsigned>(held_));
    // An undo or redo press is used up here and the view does not see it, though it does get the
    // releases that follow.
    if (!TakeBack(held_)) {
      HandButtons(held_, true);
    }
    break;
  case KEY_RELEASED:
    // A release clears the bit: toggling could leave a button held for ever.
    held_ = static_cast<ButtonMask>(held_ & ~ButtonOf(event.button));
    Trace::Debug("Window event %d button %d held %03X", event.type, event.button,
                 static_cast<unsigned>(held_));
    HandButtons(held_, false);
    break;
  case WINDOW_QUIT:
    // Closing the window asks first when that would lose changes.
    if (journal_ && journal_->HasUnsavedChanges() && currentView_ != nullView_.get()) {
      // This only opens the box. The answer comes with a later button event, whose handler sets
      // quitRequested_ after that event has cleared it.
      currentView_->DoModal(
          std::make_unique<MessageBox>(*currentView_, "Quit and lose unsaved changes ?",
                                       MBBF_YES | MBBF_NO),
          [this](View&, ModalView& box) {
            if (box.GetReturnCode() == MBL_YES) {
              quitRequested_ = true;
            }
          });
      RequestRedraw();
    } else {
      quitRequested_ = true;
    }
    break;
  case WINDOW_TERMINATE:
    quitRequested_ = true;
    break;
  default:
    break;
  }
  mixer->Unlock();

  // Quitting comes before the other requests, and the return leaves them undone.
  if (quitRequested_) {
    // Only a program told to end keeps what was not saved; Exit and a closed window have
    // asked (or had nothing to ask about).
    Quit(event.type != WINDOW_TERMINATE);
    return;
  }
  if (!restorePath_.empty()) {
    const std::string file = restorePath_;
    // Cleared before the load, so that the next event does not restore the same save again.
    restorePath_.clear();
    const Path path = projectPath_;
    // The user was asked: what was not saved goes with the recovery file.
    CloseProject(false, true);
    RequestRedraw();
    LoadProject(path, false, file);
  }
  if (recoverRequested_) {
    recoverRequested_ = false;
    const Path path = projectPath_;
    CloseProject(false, false);
    RequestRedraw();
    LoadProject(path, true);
  }
  // LoadProject clears the close and load requests, so one made together with a restore or a
  // recovery is dropped before it gets here.
  if (closeRequested_) {
    CloseProject();
    RequestRedraw();
  }
  if (loadRequested_) {
    const Path path(loadPath_);
    if (project_) {
      CloseProject(false);
    }
    RequestRedraw();
    LoadProject(path);
  }
  // However many requests were made during the event, the view is drawn once here.
  if (redrawRequested_) {
    Redraw();
  }
  if (recovery_) {
    recovery_->Check();
  }
}

void AppWindow::RecoveryTick::OnPostedEvent(int32_t) {
  // The timer keeps running while no project is open, and then there is no keeper to check.
  if (window_.recovery_) {
    window_.recovery_->Check();
  }
}

void AppWindow::Quit(bool clean) {
  if (recovery_) {
    if (clean) {
      recovery_->Discard();
    } else {
      recovery_->WriteNow();
    }
    // The destructor still calls CloseProject, which writes the recovery file if a keeper exists.
    // Dropping the keeper here prevents a discarded file from being written again.
    recovery_.reset();
  }
  StopPlayer();
  if (System* system = System::GetInstance()) {
    system->PostQuitMessage();
  }
}

void AppWindow::OfferRecovery(View& view) {
  if (!ProjectFiles::RecoveryIsNewer()) {
    // Left behind by a save whose removal failed: not newer, not offered, not lost.
    ProjectFiles::KeepRecoveryAside();
    return;
  }
  view.DoModal(std::make_unique<MessageBox>(view, "Recover unsaved changes?", MBBF_YES | MBBF_NO),
               [this](View&, ModalView& dialog) {
                 // The Yes branch only sets a flag, since this handler runs inside the button
                 // handling of a view that the recovery will delete.
                 if (dialog.GetReturnCode() == MBL_YES) {
                   // Opened at the end of this button's event, once the dialog is gone.
                   recoverRequested_ = true;
                 } else {
                   ProjectFiles::KeepRecoveryAside();
                 }
               });
}

void AppWindow::HandButtons(ButtonMask held, bool pressed) {
  // Without a journal no project is open, so there is no view context either, which SaveCursor
  // would dereference.
  if (!journal_) {
    currentView_->ProcessButton(held, pressed);
    return;
  }
  JournalCursor cursor;
  // Taken before the view handles the button, so that the step remembers where the cursor stood
  // when the change was made.
  SaveCursor(cursor);
  journal_->Begin(cursor);
  // The journal outlives this call even when the view asks to close the project, because that
  // request waits for ProcessEvent.
  currentView_->ProcessButton(held, pressed);
  // A value changed again and again while A stays held is one step; with B, L or R held, A
  // is part of another action (cut, paste, clone, solo).
  const bool gesture = (held & BUTTON_A) != 0 && (held & (BUTTON_B | BUTTON_L | BUTTON_R)) == 0;
  // A with LEFT held gives true, A with B gives false.
  journal_->End(gesture);
}

bool AppWindow::TakeBack(ButtonMask held) {
  // The whole set must match: L and LEFT with A also held is no undo and goes to the view.
  if (held != kUndoKeys && held != kRedoKeys) {
    return false;
  }
  // With a dialog open the keys belong to the dialog, so false sends them on through HandButtons.
  if (!journal_ || currentView_ == nullView_.get() || currentView_->HasModalView()) {
    return false;
  }
  const bool undo = held == kUndoKeys;
  // While the player runs, a step that would rebuild an instrument is refused with a message and
  // the journal stays where it is. The press still counts as used.
  if (Player::GetInstance()->IsRunning() &&
      (undo ? journal_->UndoRebuildsInstrument() : journal_->RedoRebuildsInstrument())) {
    currentView_->DoModal(std::make_unique<MessageBox>(*currentView_, "Not while playing", MBBF_OK));
    RequestRedraw();
    return true;
  }
  JournalCursor cursor;
  if (undo ? journal_->Undo(cursor) : journal_->Redo(cursor)) {
    Trace::Debug("%s, %d steps to undo", undo ? "Undo" : "Redo",
                 static_cast<int>(journal_->GetPosition()));
    RestoreCursor(cursor);
  }
  // True even when there was nothing to undo or redo, so that the view does not take the same keys
  // for a command of its own.
  return true;
}

void AppWindow::SaveCursor(JournalCursor& cursor) const {
  int32_t* v = cursor.values;
  const ViewContext& c = *viewContext_;
  v[0] = currentView_->GetViewType();
  // The order must match the list in RestoreCursor: songCursorChannel goes to v[1] and
  // mixerChannel to v[11], just below kViewCursorAt. A new field needs a place in both lists and a
  // higher kViewCursorAt.
  const int fields[] = {c.songCursorChannel, c.songCursorRow,    c.songScrollOffset,
                        c.chainCursorRow,    c.chainCursorColumn, c.currentChain,
                        c.currentPhrase,     c.currentInstrument, c.currentTable,
                        c.currentGroove,     c.mixerChannel};
  for (size_t i = 0; i < sizeof(fields) / sizeof(fields[0]); i++) {
    v[1 + i] = fields[i];
  }
  // Starts as zeros, which are what gets stored for a view that does not override GetCursor.
  ViewCursor own;
  currentView_->GetCursor(own);
  for (int i = 0; i < ViewCursor::kValues; i++) {
    v[kViewCursorAt + i] = own.values[i];
  }
}

void AppWindow::RestoreCursor(const JournalCursor& cursor) {
  const int32_t* v = cursor.values;
  ViewContext& c = *viewContext_;
  // Pointers to the same fields in the same order as in SaveCursor, so that each value returns to
  // the field it came from.
  int* fields[] = {&c.songCursorChannel, &c.songCursorRow,    &c.songScrollOffset,
                   &c.chainCursorRow,    &c.chainCursorColumn, &c.currentChain,
                   &c.currentPhrase,     &c.currentInstrument, &c.currentTable,
                   &c.currentGroove,     &c.mixerChannel};
  for (size_t i = 0; i < sizeof(fields) / sizeof(fields[0]); i++) {
    *fields[i] = v[1 + i];
  }
  ViewCursor own;
  for (int i = 0; i < ViewCursor::kValues; i++) {
    own.values[i] = v[kViewCursorAt + i];
  }
  // The view the change was made in, shown afresh (its OnFocus reads the context again),
  // with its own cursor back before it is drawn.
  const int32_t type = v[0];
  currentView_->SetVisible(false);
  // The range is tested before the array is indexed. A type without a view leaves the current one
  // in place.
  if (type >= 0 && type <= VIEW_MIXER && viewOfType_[type] != nullptr) {
    currentView_ = viewOfType_[type];
  }
  // One TableView serves both VIEW_TABLE and VIEW_TABLE2, so finding the view is not enough: it
  // must also be told which type it now stands for.
  currentView_->SetViewType(static_cast<ViewType>(type));
  currentView_->SetVisible(true);
  currentView_->OnFocus();
  currentView_->SetCursor(own);
  currentView_->SetDirty();
  FillBackground(palette_.Get(COLOR_BACKGROUND));
  grid_.ClearTextBuffer(true);
  // Asking is enough, because undo and redo run inside ProcessEvent, which draws at its end.
  RequestRedraw();
}

void AppWindow::Update(Observable&, void* data) {
  const ViewMessage* message = static_cast<const ViewMessage*>(data);
  if (message == nullptr) {
    return;
  }
  switch (message->type) {
  case VM_SWITCH_VIEW:
    if (message->data != nullptr) {
      // Done at once, unlike closing or loading: a switch deletes no view, so the sender still
      // exists when this returns.
      SwitchTo(*static_cast<const int32_t*>(message->data));
    }
    break;
  case VM_PLAYER_UPDATE: {
    // For this type the pointer leads to a PlayerNotice, so the cast starts from data again and
    // not from message.
    const PlayerNotice* notice = static_cast<const PlayerNotice*>(data);
    OnPlayerNotice(static_cast<PlayerEvent>(notice->event),
                   static_cast<unsigned int>(notice->tickCount));
    break;
  }
  case VM_LOAD_PROJECT:
    if (message->data != nullptr) {
      // The whole path: a folder cut short would open another project.
      loadPath_ = static_cast<const char*>(message->data);
      loadRequested_ = true;
    }
    break;
  case VM_CLOSE_PROJECT:
    closeRequested_ = true;
    break;
  case VM_RESTORE_SAVE:
    if (message->data != nullptr) {
      // Only the path is noted; once it is not empty, ProcessEvent closes the project and loads it
      // from that save.
      restorePath_ = static_cast<const char*>(message->data);
    }
    break;
  case VM_QUIT:
    quitRequested_ = true;
    break;
  default:
    break;
  }
}

void AppWindow::OnPlayerNotice(PlayerEvent event, unsigned int tickCount) {
  if (currentView_ == nullptr) {
    return;
  }
  bool changed = false;
  {
    // Drawing and the question whether anything changed share one lock, so no other drawing comes
    // between them. The block ends before the repaint is requested.
    SysMutexLocker locker(grid_.GetMutex());
    currentView_->PlayerUpdate(event, tickCount);
    changed = grid_.HasChanges();
  }
  // Most ticks change nothing on screen (the song view draws once a sixteenth): no repaint
  // for those.
  if (changed) {
    RequestRepaint();
  }
}

void AppWindow::SwitchTo(int32_t type) {
  currentView_->SetVisible(false);
  if (type >= 0 && type <= VIEW_MIXER && viewOfType_[type] != nullptr) {
    currentView_ = viewOfType_[type];
  }
  // Set even when the view object stays the same, as between the two table types, and before
  // OnFocus, so that the view can rely on it there.
  currentView_->SetViewType(static_cast<ViewType>(type));
  currentView_->SetVisible(true);
  currentView_->OnFocus();
  RequestRedraw();
  FillBackground(palette_.Get(COLOR_BACKGROUND));
  grid_.ClearTextBuffer(true);
  Redraw();
}

// Expects the previous project to be closed already. It tries the requested file first and falls
// back to the normal save file when a restore or a recovery cannot be read. Only when that fails
// too does the selection come back.
void AppWindow::LoadProject(const Path& path, bool fromRecovery, const std::string& saveFile) {
  projectPath_ = path;
  closeRequested_ = false;
  loadRequested_ = false;
  SampleEngine::Install().ResetAll();

  std::string folder = path.GetCanonicalPath();
  // "/songs/demo/" becomes "/songs/demo", so that the name is taken from the folder and not from
  // an empty last part. The size test keeps a lone "/" whole.
  while (folder.size() > 1 && folder.back() == '/') {
    folder.pop_back();
  }
  const std::string name = Path(folder).GetName();

  // A recovery takes precedence over a named save, so at most one of the two fallbacks below can
  // run.
  const bool restored = !saveFile.empty() && !fromRecovery;
  ProjectLoader::Outcome outcome = ProjectLoader::Load(
      path, fromRecovery ? ProjectFiles::kRecoveryFile
                         : restored ? saveFile.c_str() : ProjectFiles::kSaveFile);
  std::string refusedRecovery;
  if (!outcome.project && restored) {
    // A save of the history that cannot be read: the project as it was saved, and why.
    refusedRecovery = "Could not read the save\n" + outcome.reason;
    // restored stays true after this; a filled refusedRecovery is what later tells that the normal
    // save was opened instead.
    outcome = ProjectLoader::Load(path, ProjectFiles::kSaveFile);
  }
  if (!outcome.project && fromRecovery) {
    // A damaged recovery file: kept aside where it is never offered again, and the project
    // opens from its save file.
    refusedRecovery = "Could not read the recovery file\n" + outcome.reason;
    ProjectFiles::SetDamagedRecoveryAside();
    // From here on this counts as a normal open, so the journal keeps its saved state and the new
    // keeper is not told of a recovery.
    fromRecovery = false;
    outcome = ProjectLoader::Load(path, ProjectFiles::kSaveFile);
  }
  if (!outcome.project) {
    // Nothing was changed on disk: back to the selection, which says why.
    OfferSelection("Could not open " + name + "\n" + outcome.reason);
    FillBackground(palette_.Get(COLOR_BACKGROUND));
    grid_.ClearTextBuffer(true);
    Redraw();
    return;
  }
  project_ = std::move(outcome.project);
  viewContext_ = std::make_unique<ViewContext>(project_.get(), project_->GetSong());
  journal_ = std::make_unique<ProjectJournal>(*project_);
  // What was opened is not the content of the save file, so the journal must not take its starting
  // point for the saved state.
  if (fromRecovery || (restored && refusedRecovery.empty())) {
    journal_->ForgetSaved();
  }
  viewContext_->journal = journal_.get();
  // The keeper works on the journal by reference and must be gone before the journal is, as
  // CloseProject sees to.
  recovery_ = std::make_unique<RecoveryKeeper>(*journal_, fromRecovery);

  Player* player = Player::GetInstance();
  // A failure does not stop the project from opening; it is reported in a dialog once there is a
  // view to show it.
  const bool audio = player->Init(project_.get());
  // Set even when Init failed, so that StopPlayer still stops and closes the player.
  playerObserved_ = true;
  UIController::GetInstance()->Init(project_.get(), viewContext_.get());
  if (projectHook_) {
    projectHook_(project_.get(), viewContext_.get());
  }

  View* first = BuildProjectViews(name);
  currentView_ = first;
  first->SetViewType(VIEW_SONG);
  first->SetVisible(true);
  first->OnFocus();
  // Offered only after a plain open; otherwise the user has already chosen what to open, or is
  // about to read why it failed.
  if (!fromRecovery && !restored && refusedRecovery.empty()) {
    OfferRecovery(*first);
  }
  if (!refusedRecovery.empty()) {
    first->DoModal(std::make_unique<MessageBox>(*first, refusedRecovery.c_str(), MBBF_OK));
  }
  // Dialogs stack, so this last one lies on top and is answered before the recovery question or
  // message beneath it.
  if (!audio) {
    first->DoModal(std::make_unique<MessageBox>(*first, "Failed to initialize audio", MBBF_OK));
  }
  FillBackground(palette_.Get(COLOR_BACKGROUND));
  grid_.ClearTextBuffer(true);
  Redraw();
}

void AppWindow::OpenStartProject() {
  if (startProject_.empty()) {
    return;
  }
  const Path path(startProject_);
  // Cleared so that a second call does nothing; path keeps its own copy for the load.
  startProject_.clear();
  LoadProject(path);
  const char* play = Config::GetInstance()->GetValue("PLAY");
  // The load may have failed and left no project to play.
  if (project_ && play != nullptr && std::string(play) == "YES") {
    // As START in the song view, from its first row.
    PlayerMixer::GetInstance()->Lock();
    // This runs outside ProcessEvent, so the mixer lock that button handling normally holds is
    // taken around the call.
    Player::GetInstance()->OnSongStartButton(0, 0, 0, false, false);
    PlayerMixer::GetInstance()->Unlock();
  }
}

void AppWindow::CloseProject(bool offerSelection, bool clean) {
  closeRequested_ = false;
  recoverRequested_ = false;
  // Settled first, while the journal and the project that the recovery file is written from still
  // exist.
  if (recovery_) {
    if (clean) {
      recovery_->Discard();
    } else {
      recovery_->WriteNow();
    }
    recovery_.reset();
  }
  if (project_) {
    // The player was given the project in LoadProject, so it has to stop before anything of the
    // project goes away.
    StopPlayer();
    if (projectHook_) {
      projectHook_(nullptr, nullptr);
    }
    // Moved to the null view before the views are deleted, so that currentView_ does not point to
    // a deleted one.
    currentView_ = nullView_.get();
    DeleteProjectViews();
    UIController::GetInstance()->Reset();
    // The views use the context, and the context points to the journal and the project, so they go
    // in that order with the project last.
    viewContext_.reset();
    journal_.reset();
    ProjectLoader::Close(project_);
    SampleEngine::Install().ResetAll();
  }
  currentView_ = nullView_.get();
  nullView_->SetDirty();
  if (offerSelection) {
    OfferSelection();
  }
}

void AppWindow::StopPlayer() {
  // Makes a repeated call harmless, as when Quit has stopped the player and the destructor then
  // closes the project.
  if (!playerObserved_) {
    return;
  }
  Player* player = Player::GetInstance();
  player->Stop();
  player->Close();
  playerObserved_ = false;
}

View* AppWindow::BuildProjectViews(const std::string& projectName) {
  std::fill(std::begin(viewOfType_), std::end(viewOfType_), nullptr);
  ViewContext* context = viewContext_.get();
  // projectViews_ owns each view and viewOfType_ only points to it. Moving the unique_ptr into the
  // list does not move the view, so the pointer stays valid.
  auto add = [this](std::unique_ptr<View> view, std::initializer_list<ViewType> types) {
    view->AddObserver(*this);
    for (ViewType type : types) {
      viewOfType_[type] = view.get();
    }
    projectViews_.push_back(std::move(view));
  };
  add(std::make_unique<SongView>(*this, context, projectName), {VIEW_SONG});
  add(std::make_unique<ChainView>(*this, context), {VIEW_CHAIN});
  add(std::make_unique<PhraseView>(*this, context), {VIEW_PHRASE});
  add(std::make_unique<ProjectView>(*this, context), {VIEW_PROJECT});
  add(std::make_unique<InstrumentView>(*this, context), {VIEW_INSTRUMENT});
  // One object for both types; the view type set at each switch tells it which one is shown.
  add(std::make_unique<TableView>(*this, context), {VIEW_TABLE, VIEW_TABLE2});
  add(std::make_unique<GrooveView>(*this, context), {VIEW_GROOVE});
  // The song view's R+DOWN asks for the mixer; the window shows it.
  add(std::make_unique<MixerView>(*this, context), {VIEW_MIXER});
  return viewOfType_[VIEW_SONG];
}

void AppWindow::DeleteProjectViews() {
  // The plain pointers are cleared along with their owners. The caller must have moved
  // currentView_ away first.
  std::fill(std::begin(viewOfType_), std::end(viewOfType_), nullptr);
  projectViews_.clear();
}

void AppWindow::OfferSelection(const std::string& message) {
  nullView_->DoModal(std::make_unique<SelectProjectDialog>(*nullView_),
                     [this](View&, ModalView& dialog) { OnProjectSelected(dialog); });
  if (!message.empty()) {
    // Over the selection dialog; it closes back to it.
    nullView_->DoModal(std::make_unique<MessageBox>(*nullView_, message.c_str(), MBBF_OK));
  }
}

void AppWindow::OnProjectSelected(ModalView& dialog) {
  // A code below 1 means that no project was chosen, which ends the program. With no project open
  // there is no recovery file or player to settle, so Quit is not needed.
  if (dialog.GetReturnCode() < 1) {
    if (System* system = System::GetInstance()) {
      system->PostQuitMessage();
    }
    return;
  }
  // Opened at the end of this button's event, once the dialog is gone.
  loadPath_ = static_cast<SelectProjectDialog&>(dialog).GetSelection().GetText();
  loadRequested_ = true;
}

void AppWindow::Redraw() {
  {
    // The mutex covers the drawing only and is released before the repaint is requested.
    SysMutexLocker locker(grid_.GetMutex());
    currentView_->Redraw();
  }
  RequestRepaint();
}

void AppWindow::Present() {
  grid_.Present(GetImp(), palette_);
}

void AppWindow::Print(const char* text) {
  SysMutexLocker locker(grid_.GetMutex());
  grid_.ClearTextBuffer(false);
  statusText_ = text != nullptr ? text : "";
  // Cut before the column is worked out, so that the centring uses the length really shown.
  if (statusText_.size() > kMaxStatusLength) {
    statusText_.resize(kMaxStatusLength);
  }
  grid_.SetColorIndex(COLOR_FOREGROUND);
  // A line wider than the screen shows its start.
  const int column = std::max(0, (kGridColumns - static_cast<int>(statusText_.size())) / 2);
  // On a grid of 40 columns a text of 10 characters starts at column 15; one of 50 would start at
  // -5 and is moved to 0.
  grid_.PutString(statusText_.c_str(), ScreenPoint{column, kStatusRow}, TextStyle{});
  // Presented directly and not through a repaint request, so the text does not have to wait for
  // the caller to finish its work.
  Present();
}
