// The base of every screen: a view draws itself into the window's text grid (40x30 cells),
// receives the set of held buttons from the window, and may have a modal dialog open over it.
// Dialogs stack: a dialog is a view and may open one of its own.
//
// The redraw rule: the window calls ProcessButton with the held set; a view that changed
// marks itself dirty (SetDirty), which asks the window for a redraw at the end of the event.
// Redraw then draws the view and, when a dialog is open, draws the view only if it is dirty
// and the topmost dialog always, so a key handled by a dialog redraws only the dialog.
//
// Drawing helpers shared by the editing views: the view map (DrawMap), row labels in their
// colour bands (DrawRowLabel), play markers (DrawPlayMarker) and the per-channel note display
// (DrawNoteDisplay), all at the places given by ViewLayout.
//
// Main thread: buttons arrive under the mixing lock, drawing happens under the grid's mutex.
#pragma once

#include "Foundation/Observable.h"
#include "Model/Song/SongLimits.h"
#include "UI/GUITypes.h"
#include "UI/Palette.h"
#include "UI/ViewTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

class I_ViewWindow;
class ModalView;
struct ViewContext;

// What the note display shows of one channel.
struct ChannelNoteInfo {
  // The channel has played a note since playback started.
  bool hasNote = false;
  uint8_t note = 0;
  // Instrument of the channel's last step, shown as two hex digits.
  uint8_t instrument = 0;
  bool muted = false;
};

// Where a view's own cursor is, beyond what the view context holds (the phrase view's row and
// column, the focused field of a field view): the undo journal keeps it with each step and
// gives it back when the step is undone or redone.
struct ViewCursor {
  static constexpr int kValues = 8;
  int32_t values[kValues] = {};
};

class View : public Observable {
public:
  // Called with the view and its dialog when the dialog has ended, before the dialog is
  // deleted. The handler may open another dialog on the view.
  using CompletionHandler = std::function<void(View& view, ModalView& dialog)>;

  // The view context is none for views without a project (the null view, the project
  // dialogs).
  View(I_ViewWindow& window, ViewContext* viewContext);
  ~View() override;

  // Draws the whole view into the text grid. Full-screen views start with ClearScreen.
  virtual void DrawView() = 0;
  // After a player notice (PLAYER_START, PLAYER_TICK, PLAYER_STOP): play markers and meters
  // only. Nothing by default.
  virtual void OnPlayerUpdate(PlayerEvent event, unsigned int tickCount);
  // The view has become current (or, for a dialog, has been opened). Nothing by default.
  virtual void OnFocus();
  virtual void SetColor(ColorIndex index);
  // Blanks columns x to x + width - 1 of rows y to y + height - 1.
  virtual void ClearRect(int x, int y, int width, int height);
  virtual void DrawString(int x, int y, const char* text, const TextStyle& style);
  // The view's own key handling, with the whole held set; pressed tells whether the event
  // was a press or a release. Nothing by default.
  virtual void ProcessButtonMask(ButtonMask mask, bool pressed);
  // The view's own cursor, and the cursor given back after an undo or a redo (after OnFocus,
  // before the view is drawn again). Nothing by default.
  virtual void GetCursor(ViewCursor& cursor) const;
  virtual void SetCursor(const ViewCursor& cursor);

  // The window's entry: the held set goes to the topmost dialog, or to the view when none
  // is open. A dialog that has ended runs its completion handler and is deleted, and the
  // view is marked for a full redraw. A dirty view asks the window for a redraw.
  void ProcessButton(ButtonMask mask, bool pressed);
  // Draws the view, or with a dialog open the view only when dirty and then the dialog.
  // Clears the dirty marks along the way.
  void Redraw();
  // A player notice: OnPlayerUpdate, then the open dialogs again, so that markers drawn by
  // the view never show through a dialog.
  void PlayerUpdate(PlayerEvent event, unsigned int tickCount);
  // Opens the dialog over the view (over its topmost dialog when one is open already): the
  // view owns it from here, its OnFocus runs and the view is marked dirty.
  void DoModal(std::unique_ptr<ModalView> dialog, CompletionHandler handler = nullptr);
  // The dialog open directly over this view, or none.
  ModalView* GetModalView() const { return modal_.get(); }
  bool HasModalView() const { return modal_ != nullptr; }

  void SetDirty() { dirty_ = true; }
  bool IsDirty() const { return dirty_; }
  // Blanks the text grid (not what the screen shows, so only changed cells are drawn).
  void ClearScreen();

  // (10, 4): the top left cell of a view's content.
  static ScreenPoint GetAnchor();

  // The map of views at column 0, rows 4-6, with the letter of this view's type
  // highlighted.
  void DrawMap();
  // The row's number as two upper-case hex digits in the colour of its row band.
  void DrawRowLabel(int x, int y, int row);
  // A play marker: ">" on an audible channel, "-" on a muted one; Erase puts back a blank.
  void DrawPlayMarker(int x, int y, bool muted, ColorIndex color = COLOR_CURSOR);
  void ErasePlayMarker(int x, int y, ColorIndex color = COLOR_CURSOR);
  // The note display at rows 27-29, three columns per channel from column 10, inverted, the
  // cursor's channel in colour 3 and the others in colour 2: while running, the name and
  // octave of each channel's last note and its instrument ("--" for both on a muted
  // channel, blanks for a channel without a note); when stopped, blanks.
  void DrawNoteDisplay(const ChannelNoteInfo (&channels)[SONG_CHANNEL_COUNT], bool running,
                       int cursorChannel);

  I_ViewWindow& GetWindow() const { return window_; }
  ViewContext* GetViewContext() const { return viewContext_; }
  int GetMode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }
  ViewType GetViewType() const { return viewType_; }
  void SetViewType(ViewType type) { viewType_ = type; }
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

protected:
  // Tells the observers (the window) a view message.
  void SendMessage(ViewMessageType type, void* data = nullptr);
  // A message asking the window to show another view.
  void SwitchView(ViewType type);

private:
  ModalView* TopModal();

  I_ViewWindow& window_;
  ViewContext* viewContext_;
  int mode_ = 0;
  bool dirty_ = false;
  ViewType viewType_ = VIEW_SONG;
  bool visible_ = false;
  std::unique_ptr<ModalView> modal_;
  CompletionHandler handler_;
  // The view type a SwitchView message points to until the window has read it.
  int32_t switchTarget_ = VIEW_SONG;
};
