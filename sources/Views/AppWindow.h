// The program's one window. It owns the 40x30 text grid that every view draws into, the
// empty screen shown while no project is open (with the project selection dialog over it),
// and the views of the open project with the one that is current. It turns key events into
// the set of held buttons for the current view, switches views when a view asks, opens and
// closes projects through the model's project loader, shows status lines while a project
// loads (it is the installed Status), and ends the program.
//
// Requests that views make while they handle a button (close, load, quit, redraw) are acted
// on at the end of that button's event, so a project is never closed or opened from inside a
// view's own handler. A project that cannot be opened (missing folder, unreadable save file)
// leaves everything on disk as it was: the selection dialog comes back with a message box
// that says why.
//
// Every key event that reaches a view of the open project is one step of the project's undo
// journal when it changes the project; A held alone or with directions is one gesture, one
// step however many times it repeats. L+LEFT undoes and L+RIGHT redoes in every view (no
// view uses either), unless a dialog is open; the view and its cursor come back to where
// the change was made. A step that would build an instrument anew is refused while the
// player runs, since the player holds the instrument it plays.
//
// Recovery: while the open project has unsaved changes, a RecoveryKeeper writes it to the
// recovery file. A project whose recovery file is newer than its save file asks "Recover
// unsaved changes?": Yes opens the project from the recovery file (a damaged one is refused
// with a message and the save file is used), No keeps the file aside in the history. A
// clean close removes the file; being told to end (WINDOW_TERMINATE: SIGTERM, SIGHUP) keeps
// the unsaved changes there for the next start. Closing the window asks "Quit and lose
// unsaved changes ?" when there are any.
//
// Main thread: key events, key repeats and the player's notices (through a PlayerNoticeRelay)
// arrive from the event loop; a button's handling runs under the mixing lock, drawing under
// the grid's mutex. No other thread draws.
#pragma once

#include "Foundation/Observable.h"
#include "Model/Status.h"
#include "System/FileSystem/Path.h"
#include "UI/GUIWindow.h"
#include "UI/I_ViewWindow.h"
#include "UI/Palette.h"
#include "UI/TextGrid.h"
#include "UI/ViewTypes.h"
#include "System/Process/EventPoster.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class I_Timer;
class ModalView;
class ProjectJournal;
class RecoveryKeeper;
struct JournalCursor;
class NullView;
class PlayerNoticeRelay;
class Project;
class View;
struct ViewContext;

class AppWindow : public GUIWindow, public I_Observer, public Status, public I_ViewWindow {
public:
  // Told of the project each time one is opened (with its view context) and closed (with
  // none), so that the application can bind its own commands to it.
  using ProjectHook = std::function<void(Project* project, ViewContext* viewContext)>;

  // Asks the installed window factory for the implementation; none without a factory.
  static AppWindow* Create(const WindowParams& params);

  // Becomes the event dispatcher's window and the installed Status, reads the palette,
  // shows the empty screen and opens the project selection dialog over it.
  explicit AppWindow(I_GUIWindowImp* imp);
  ~AppWindow() override;

  void ProcessEvent(WindowEvent& event) override;
  // View messages of the views and notices of the player.
  void Update(Observable& subject, void* data) override;
  // A player notice on the main thread: the current view redraws its play markers.
  void OnPlayerNotice(PlayerEvent event, unsigned int tickCount);

  // Opens the project folder; on failure the selection dialog comes back with the reason.
  // fromRecovery: restored from the recovery file instead of the save file; saveFile (a save
  // of the history, "Restore Save"): restored from that file. Both leave the project with
  // unsaved changes: its save file holds something else.
  void LoadProject(const Path& path, bool fromRecovery = false, const std::string& saveFile = "");
  // With the configuration key "OPENPROJECT" (a project folder), the window opens that project
  // instead of offering the selection: here, once the application has the persistence service
  // and the audio; with "PLAY" set to "YES" its song then plays from the song view's first
  // row. A project that cannot be opened gives the selection with the reason.
  void OpenStartProject();
  // Closes the open project and, unless another is opened at once, offers the selection.
  // A clean close removes the recovery file; an unclean one (the window closed, the program
  // told to end) keeps it.
  void CloseProject(bool offerSelection = true, bool clean = true);

  // The current view (and its dialogs) into the grid, then a repaint request.
  void Redraw();
  // The grid's changed cells to the screen.
  void Paint() override { Present(); }
  void Present() override;
  // Status: blanks the grid and shows the text centred on row 12 at once.
  void Print(const char* text) override;

  // The text grid in cells.
  void SetColorIndex(ColorIndex index) override { grid_.SetColorIndex(index); }
  void EraseRect(ScreenRect rect) override { grid_.EraseRect(rect); }
  void PutString(const char* text, ScreenPoint point, const TextStyle& style) override {
    grid_.PutString(text, point, style);
  }
  void ClearTextBuffer(bool alsoShadow) override { grid_.ClearTextBuffer(alsoShadow); }
  void RequestRedraw() override { redrawRequested_ = true; }
  TextGrid* GetTextGrid() override { return &grid_; }

  void SetProjectHook(ProjectHook hook) { projectHook_ = std::move(hook); }

  View* GetCurrentView() const { return currentView_; }
  NullView* GetNullView() const { return nullView_.get(); }
  Project* GetProject() const { return project_.get(); }
  ViewContext* GetViewContext() const { return viewContext_.get(); }
  ProjectJournal* GetJournal() const { return journal_.get(); }
  RecoveryKeeper* GetRecoveryKeeper() const { return recovery_.get(); }
  ButtonMask GetHeldButtons() const { return held_; }
  const std::string& GetStatusText() const { return statusText_; }

private:
  // Builds the views of the open project, each observed by the window, and answers the one
  // to show first.
  View* BuildProjectViews(const std::string& projectName);
  void DeleteProjectViews();
  // The selection dialog over the empty screen, with a message box over it when a text is
  // given.
  void OfferSelection(const std::string& message = std::string());
  void OnProjectSelected(ModalView& dialog);
  void SwitchTo(int32_t type);
  // L+LEFT and L+RIGHT: true when the held set is one of them and was taken as an undo or
  // a redo (the views never see it).
  bool TakeBack(ButtonMask held);
  // The current view hands the button set over, bracketed as one journal event.
  void HandButtons(ButtonMask held, bool pressed);
  void SaveCursor(JournalCursor& cursor) const;
  void RestoreCursor(const JournalCursor& cursor);
  void StopPlayer();
  // Ends the program; an unclean end keeps unsaved changes in the recovery file.
  void Quit(bool clean);
  // After a project opened from its save file: a newer recovery file asks, an older one is
  // kept aside.
  void OfferRecovery(View& view);

  Palette palette_;
  TextGrid grid_;
  std::unique_ptr<NullView> nullView_;
  View* currentView_ = nullptr;
  // The views of the open project, and the one of each view type (both table types share
  // one view; a type without a view of its own keeps the current one).
  std::vector<std::unique_ptr<View>> projectViews_;
  View* viewOfType_[VIEW_MIXER + 1] = {};
  std::unique_ptr<Project> project_;
  std::unique_ptr<ViewContext> viewContext_;
  std::unique_ptr<ProjectJournal> journal_;
  std::unique_ptr<RecoveryKeeper> recovery_;
  // Once a second, the recovery keeper's check on the main thread. The timer and the target
  // of the events it posts live as long as the window, so an event posted just before a
  // project closes finds them still there.
  class RecoveryTick : public I_Observer, public I_PostedEventTarget {
  public:
    explicit RecoveryTick(AppWindow& window) : window_(window) {}
    // The timer (timer thread): posted to the main loop; without an event poster (tests)
    // nothing happens.
    void Update(Observable&, void*) override { EventPoster::PostToMainThread(*this, 0); }
    void OnPostedEvent(int32_t) override;

  private:
    AppWindow& window_;
  };
  RecoveryTick recoveryTick_{*this};
  std::unique_ptr<I_Timer> recoveryTimer_;
  bool recoverRequested_ = false;
  // The save of the history that the project view asked to open.
  std::string restorePath_;
  Path projectPath_;
  bool playerObserved_ = false;
  // The player's notices, handed on on the main thread; lives as long as the window, since
  // an event posted for it may still be queued when a project closes.
  std::unique_ptr<PlayerNoticeRelay> playerNotices_;

  bool redrawRequested_ = false;
  bool closeRequested_ = false;
  bool loadRequested_ = false;
  bool quitRequested_ = false;
  std::string loadPath_;
  std::string startProject_;
  ButtonMask held_ = 0;
  std::string statusText_;
  ProjectHook projectHook_;
};
