// The undo journal of an open project: the steps the user's actions made, each the bytes of
// the project's picture (ModelImage) that the action changed, before and after, with the
// place the action was made at. One journal per open project, built once the project has
// loaded.
//
// The window brackets every key event that reaches a view: Begin takes the picture the
// event starts from (so changes the player makes between events, a TMPO command, are never
// taken for the user's), End compares the picture after the event with it and records what
// changed as one step. A gesture (A held while directions change a value many times) keeps
// its step open across events and stays one step.
//
// Memory: three pictures (ModelImage::Size() each) and the steps. At most kMaxSteps steps
// and kMaxStepBytes bytes of step data are kept; the oldest steps go first, the newest is
// always kept. Ordinary edits take a few hundred bytes a step, so 256 of them always fit;
// only a run of actions that each change tens of kilobytes (compacting a full song) keeps
// fewer.
//
// Main thread, under the mixing lock: Undo and Redo write what the player reads. The render
// thread never touches the journal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class Project;

// Where an action was made, as the window records it: opaque to the journal.
struct JournalCursor {
  static constexpr int kValues = 24;
  int32_t values[kValues] = {};
};

class ProjectJournal {
public:
  static constexpr size_t kMaxSteps = 256;
  static constexpr size_t kMaxStepBytes = 4u * 1024u * 1024u;

  explicit ProjectJournal(Project& project);
  ProjectJournal(const ProjectJournal&) = delete;
  ProjectJournal& operator=(const ProjectJournal&) = delete;

  // Before an event is handed to the views. The cursor is kept for the step the event may
  // make (for a gesture, the cursor of its first event).
  void Begin(const JournalCursor& cursor);
  // After the event. What changed since Begin (since the gesture's first Begin while a
  // gesture is open) becomes a step, replacing the open gesture's step; keepOpen keeps the
  // gesture going into the next event. True when a step was made or changed.
  bool End(bool keepOpen);

  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ < steps_.size(); }
  // Puts back the project as it was before the last step (after the next one, for Redo) and
  // answers where that step was made. False when there is nothing to take back.
  bool Undo(JournalCursor& cursor);
  bool Redo(JournalCursor& cursor);
  // Whether the next Undo (or Redo) builds an instrument slot anew, which the player must
  // not be holding.
  bool UndoRebuildsInstrument();
  bool RedoRebuildsInstrument();

  // The project as it is now is what its save file holds.
  void MarkSaved();
  // The project as it is now is not what its save file holds (restored from a recovery file).
  void ForgetSaved() { savedReachable_ = false; }
  // The user's edits differ from what was last saved (or loaded).
  bool HasUnsavedChanges() const { return !savedReachable_ || savedPosition_ != position_; }

  // Counts every change of the project the journal made or recorded.
  uint64_t GetRevision() const { return revision_; }
  size_t GetStepCount() const { return steps_.size(); }
  size_t GetPosition() const { return position_; }
  // Bytes of step data kept, and of the journal as a whole (steps and pictures).
  size_t GetStepBytes() const { return stepBytes_; }
  size_t GetMemoryBytes() const;
  // The bytes one step takes beside its changed bytes.
  static size_t StepOverhead();

private:
  struct Run {
    uint32_t offset;
    uint32_t length;
  };
  struct Step {
    JournalCursor cursor;
    std::vector<Run> runs;
    // The changed bytes of every run, in run order: before the action, and after it.
    std::vector<unsigned char> before;
    std::vector<unsigned char> after;
    size_t Bytes() const;
  };

  // The step from the gesture's start picture to end_; empty when nothing differs.
  Step Compare(const JournalCursor& cursor) const;
  void Apply(const Step& step, bool undo);
  bool Rebuilds(const Step& step, bool undo);
  void Push(Step step);
  void DropOldest();

  Project& project_;
  // The picture at the end of the last event, at the start of this one, and the gesture's
  // starting picture (with whatever the player changed in between folded in).
  std::vector<unsigned char> end_;
  std::vector<unsigned char> begin_;
  std::vector<unsigned char> start_;
  std::deque<Step> steps_;
  size_t position_ = 0;
  size_t stepBytes_ = 0;
  // The open gesture: its cursor, and whether its step is the last of steps_.
  bool open_ = false;
  bool openHasStep_ = false;
  JournalCursor openCursor_;
  size_t savedPosition_ = 0;
  bool savedReachable_ = true;
  uint64_t revision_ = 0;
};
