#include "Model/Journal/ProjectJournal.h"

#include "Model/Journal/ModelImage.h"

#include <cstring>

namespace {

// Changed bytes this close together share a run: a run's header costs more than the bytes
// between them.
constexpr size_t kJoinGap = 4;
// Equal stretches are skipped this many bytes at a time.
constexpr size_t kChunk = 64;

// The first index from `from` at which the pictures differ; size when none does.
size_t NextDifference(const unsigned char* a, const unsigned char* b, size_t from, size_t size) {
  while (from + kChunk <= size && std::memcmp(a + from, b + from, kChunk) == 0) {
    from += kChunk;
  }
  while (from < size && a[from] == b[from]) {
    from++;
  }
  return from;
}

} // namespace

size_t ProjectJournal::Step::Bytes() const {
  return sizeof(Step) + runs.capacity() * sizeof(Run) + before.capacity() + after.capacity();
}

size_t ProjectJournal::StepOverhead() { return sizeof(Step) + sizeof(Run); }

ProjectJournal::ProjectJournal(Project& project)
    : project_(project), end_(ModelImage::Size()), begin_(ModelImage::Size()),
      start_(ModelImage::Size()) {
  ModelImage::Capture(project_, end_.data());
}

size_t ProjectJournal::GetMemoryBytes() const {
  return sizeof(*this) + end_.capacity() + begin_.capacity() + start_.capacity() + stepBytes_;
}

void ProjectJournal::Begin(const JournalCursor& cursor) {
  ModelImage::Capture(project_, begin_.data());
  if (!open_) {
    start_ = begin_;
    openCursor_ = cursor;
    openHasStep_ = false;
    return;
  }
  // What changed between the gesture's events was not the user's doing: it joins the
  // gesture's starting picture.
  const size_t size = begin_.size();
  for (size_t i = NextDifference(end_.data(), begin_.data(), 0, size); i < size;
       i = NextDifference(end_.data(), begin_.data(), i + 1, size)) {
    start_[i] = begin_[i];
  }
}

bool ProjectJournal::End(bool keepOpen) {
  ModelImage::Capture(project_, end_.data());
  Step step = Compare(openCursor_);
  bool changed = false;
  if (openHasStep_) {
    stepBytes_ -= steps_.back().Bytes();
    steps_.pop_back();
    position_--;
    openHasStep_ = false;
    changed = true;
  }
  if (!step.runs.empty()) {
    Push(std::move(step));
    openHasStep_ = true;
    changed = true;
  }
  open_ = keepOpen;
  if (changed) {
    revision_++;
  }
  return changed;
}

ProjectJournal::Step ProjectJournal::Compare(const JournalCursor& cursor) const {
  Step step;
  step.cursor = cursor;
  const size_t size = end_.size();
  std::vector<Run> runs;
  size_t bytes = 0;
  for (size_t i = NextDifference(start_.data(), end_.data(), 0, size); i < size;) {
    size_t last = i;
    size_t next = NextDifference(start_.data(), end_.data(), i + 1, size);
    // Bytes that differ further on, within the gap, join this run.
    while (next < size && next - last <= kJoinGap + 1) {
      last = next;
      next = NextDifference(start_.data(), end_.data(), next + 1, size);
    }
    runs.push_back(Run{static_cast<uint32_t>(i), static_cast<uint32_t>(last - i + 1)});
    bytes += last - i + 1;
    i = next;
  }
  // The in-use flags alone are bookkeeping (a view marks the chain it leaves in use): they
  // ride along with a step but make none.
  bool edits = false;
  for (const Run& run : runs) {
    if (!ModelImage::IsBookkeeping(run.offset, run.length)) {
      edits = true;
      break;
    }
  }
  if (!edits) {
    return step;
  }
  step.runs = runs;
  step.before.reserve(bytes);
  step.after.reserve(bytes);
  for (const Run& run : step.runs) {
    step.before.insert(step.before.end(), start_.begin() + run.offset,
                       start_.begin() + run.offset + run.length);
    step.after.insert(step.after.end(), end_.begin() + run.offset,
                      end_.begin() + run.offset + run.length);
  }
  return step;
}

void ProjectJournal::Push(Step step) {
  // A new step ends what could be redone.
  while (steps_.size() > position_) {
    stepBytes_ -= steps_.back().Bytes();
    steps_.pop_back();
  }
  if (savedPosition_ > position_) {
    savedReachable_ = false;
  }
  stepBytes_ += step.Bytes();
  steps_.push_back(std::move(step));
  position_++;
  DropOldest();
}

void ProjectJournal::DropOldest() {
  while (steps_.size() > 1 && (steps_.size() > kMaxSteps || stepBytes_ > kMaxStepBytes)) {
    stepBytes_ -= steps_.front().Bytes();
    steps_.pop_front();
    position_--;
    if (savedPosition_ == 0) {
      savedReachable_ = false;
    } else {
      savedPosition_--;
    }
  }
}

void ProjectJournal::Apply(const Step& step, bool undo) {
  // The picture of now, so that what the player changed since stays as it is.
  ModelImage::Capture(project_, end_.data());
  const std::vector<unsigned char>& bytes = undo ? step.before : step.after;
  size_t at = 0;
  for (const Run& run : step.runs) {
    std::memcpy(end_.data() + run.offset, bytes.data() + at, run.length);
    at += run.length;
  }
  ModelImage::Apply(end_.data(), project_);
  ModelImage::Capture(project_, end_.data());
}

bool ProjectJournal::Rebuilds(const Step& step, bool undo) {
  ModelImage::Capture(project_, begin_.data());
  const std::vector<unsigned char>& bytes = undo ? step.before : step.after;
  size_t at = 0;
  for (const Run& run : step.runs) {
    std::memcpy(begin_.data() + run.offset, bytes.data() + at, run.length);
    at += run.length;
  }
  return ModelImage::RebuildsInstrument(begin_.data(), project_);
}

bool ProjectJournal::Undo(JournalCursor& cursor) {
  open_ = false;
  openHasStep_ = false;
  if (position_ == 0) {
    return false;
  }
  const Step& step = steps_[position_ - 1];
  Apply(step, true);
  position_--;
  revision_++;
  cursor = step.cursor;
  return true;
}

bool ProjectJournal::Redo(JournalCursor& cursor) {
  open_ = false;
  openHasStep_ = false;
  if (position_ >= steps_.size()) {
    return false;
  }
  const Step& step = steps_[position_];
  Apply(step, false);
  position_++;
  revision_++;
  cursor = step.cursor;
  return true;
}

bool ProjectJournal::UndoRebuildsInstrument() {
  return position_ > 0 && Rebuilds(steps_[position_ - 1], true);
}

bool ProjectJournal::RedoRebuildsInstrument() {
  return position_ < steps_.size() && Rebuilds(steps_[position_], false);
}

void ProjectJournal::MarkSaved() {
  savedPosition_ = position_;
  savedReachable_ = true;
}
