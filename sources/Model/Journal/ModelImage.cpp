/*
 * Copies the song, tables, grooves, project variables and instruments into one fixed-size block of
 * bytes and back. Capture and Apply walk the block in the same order: raw arrays, used flags,
 * project variables, then one record for each instrument slot. A field added to one must therefore
 * be added to the other and to the size constants. Samples are stored by name and looked up again
 * in Apply, so a block stays usable when pool indices shift. IsBookkeeping and RebuildsInstrument
 * find their parts from the same constants, without walking.
 */
#include "Model/Journal/ModelImage.h"

#include "Model/Instruments/InstrumentBank.h"
#include "Model/Instruments/InstrumentVariables.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Project/Project.h"
#include "Model/Samples/SamplePool.h"
#include "Model/Song/Song.h"
#include "Model/Tables/Groove.h"
#include "Model/Tables/TableHolder.h"
#include "System/Console/n_assert.h"

#include <cstring>
#include <type_traits>

namespace {

constexpr size_t kGrid = SONG_ROW_COUNT * SONG_CHANNEL_COUNT;
// Sizes the chain arrays and the phrase arrays alike, so the copy relies on both having the same
// number of cells.
constexpr size_t kCells = CHAIN_COUNT * STEPS_PER_BLOCK;
// Three command columns, each with a 4-byte command and a 2-byte parameter, make 18 bytes a step.
constexpr size_t kTableBytes = TABLE_STEPS * 3 * (sizeof(uint32_t) + sizeof(unsigned short));
constexpr size_t kProjectVariables = 8;
// Every instrument kind has fewer parameters than this.
constexpr size_t kInstrumentVariables = 24;
// A file name of the samples folder, with its terminating zero.
constexpr size_t kSampleName = 256;
// The kind takes bytes 0-3, the values 4-99 and the name 100-355, so a record is 356 bytes.
constexpr size_t kInstrumentRecord = 4 + 4 * kInstrumentVariables + kSampleName;

// Counts the chain and phrase flags as part of the song, although they are written after the
// grooves; only the total depends on this sum.
constexpr size_t kSongBytes = kGrid + 2 * kCells + CHAIN_COUNT +
                              kCells * (2 + 2 * (sizeof(uint32_t) + sizeof(unsigned short))) +
                              PHRASE_COUNT;
constexpr size_t kTablesBytes = TABLE_COUNT * kTableBytes + TABLE_COUNT;
constexpr size_t kGrooveBytes = GROOVE_COUNT * GROOVE_STEPS;
constexpr size_t kImageSize = kSongBytes + kTablesBytes + kGrooveBytes + 4 * kProjectVariables +
                              MAX_INSTRUMENT_COUNT * kInstrumentRecord;

// Walks a picture in its one order, for writing (Capture) or reading (Apply).
class Cursor {
public:
  explicit Cursor(unsigned char* at) : at_(at) {}
  unsigned char* Take(size_t size) {
    unsigned char* here = at_;
    at_ += size;
    return here;
  }
  size_t Offset(const unsigned char* start) const { return static_cast<size_t>(at_ - start); }
  // Copying bytes lets a number sit at any offset, aligned or not. Numbers keep the machine's own
  // byte order.
  void Put(const void* data, size_t size) { std::memcpy(Take(size), data, size); }
  void Get(void* data, size_t size) { std::memcpy(data, Take(size), size); }
  void PutInt(int32_t value) { Put(&value, sizeof(value)); }
  int32_t GetInt() {
    int32_t value;
    Get(&value, sizeof(value));
    return value;
  }

private:
  unsigned char* at_;
};

// The arrays that are copied as they are, in picture order.
template <class Visit> void ForEachArray(Project& project, Visit visit) {
  // Capture and Apply both pass through here, so the array order cannot differ between them.
  // IsBookkeeping relies on the flags starting right after the last groove.
  Song* song = project.GetSong();
  visit(song->data, kGrid);
  visit(song->chain->data, kCells);
  visit(song->chain->transpose, kCells);
  visit(song->phrase->note, kCells);
  visit(song->phrase->instr, kCells);
  visit(song->phrase->cmd1, kCells * sizeof(uint32_t));
  visit(song->phrase->param1, kCells * sizeof(unsigned short));
  visit(song->phrase->cmd2, kCells * sizeof(uint32_t));
  visit(song->phrase->param2, kCells * sizeof(unsigned short));
  TableHolder* tables = TableHolder::GetInstance();
  for (int t = 0; t < TABLE_COUNT; t++) {
    Table& table = tables->GetTableData(t);
    visit(table.cmd1, sizeof(table.cmd1));
    visit(table.param1, sizeof(table.param1));
    visit(table.cmd2, sizeof(table.cmd2));
    visit(table.param2, sizeof(table.param2));
    visit(table.cmd3, sizeof(table.cmd3));
    visit(table.param3, sizeof(table.param3));
  }
  Groove* groove = Groove::GetInstance();
  for (int g = 0; g < GROOVE_COUNT; g++) {
    visit(groove->GetGroove(g), GROOVE_STEPS);
  }
}

// The sample a sample instrument names: the pool entry's name, a missing sample's name, or
// nothing.
const char* SampleName(SampleInstrument& instrument) {
  if (instrument.IsSampleMissing()) {
    return instrument.GetMissingSample().c_str();
  }
  SamplePool* pool = SamplePool::GetInstance();
  int index = instrument.GetSample();
  // The index is checked against the list, since -1 stands for no sample.
  if (index >= 0 && index < pool->GetNameListSize() && pool->GetNameList()[index] != nullptr) {
    return pool->GetNameList()[index];
  }
  return "";
}

void ChooseSample(SampleInstrument& instrument, const char* name) {
  // An unchanged name leaves the source and the frame parameters alone, so restoring other edits
  // does not rebind the sample.
  if (std::strcmp(SampleName(instrument), name) == 0) {
    return;
  }
  SamplePool* pool = SamplePool::GetInstance();
  int index = -1;
  // An empty name skips the search and leaves -1, which means no sample.
  for (int i = 0; name[0] != '\0' && i < pool->GetNameListSize(); i++) {
    if (pool->GetNameList()[i] != nullptr && std::strcmp(pool->GetNameList()[i], name) == 0) {
      index = i;
      break;
    }
  }
  instrument.SetSample(index);
  // Applied now even while the instrument plays: the frames and loop points that follow are
  // the ones the picture holds, and a change left pending would reset them at the next note.
  instrument.ApplySampleChange();
  // Must follow SetSample, which clears the missing name. An empty name stored here leaves the
  // instrument simply without a sample.
  if (index < 0) {
    instrument.SetMissingSample(name);
  }
}

void SetIfDifferent(Variable& variable, int32_t value) {
  // Variables that already hold the value are not set, so their observers hear nothing.
  if (variable.GetInt() != value) {
    variable.SetInt(value, true);
  }
}

} // namespace

namespace ModelImage {

size_t Size() { return kImageSize; }

void Capture(Project& project, unsigned char* image) {
  static_assert(std::is_trivially_copyable<Table>::value, "tables are copied as bytes");
  Cursor out(image);
  Song* song = project.GetSong();
  ForEachArray(project, [&out](const void* data, size_t size) { out.Put(data, size); });
  for (int c = 0; c < CHAIN_COUNT; c++) {
    *out.Take(1) = song->chain->used[c] ? 1 : 0;
  }
  for (int p = 0; p < PHRASE_COUNT; p++) {
    *out.Take(1) = song->phrase->used[p] ? 1 : 0;
  }
  TableHolder* tables = TableHolder::GetInstance();
  for (int t = 0; t < TABLE_COUNT; t++) {
    *out.Take(1) = tables->IsUsed(t) ? 1 : 0;
  }

  size_t index = 0;
  for (auto* node = project.Head(); node != nullptr && index < kProjectVariables;
       node = node->next, index++) {
    out.PutInt(node->item->GetInt());
  }
  // Unused places are filled with 0, so the instrument records start at the same offset however
  // many variables the project has.
  for (; index < kProjectVariables; index++) {
    out.PutInt(0);
  }

  InstrumentBank* bank = project.GetInstrumentBank();
  for (int i = 0; i < MAX_INSTRUMENT_COUNT; i++) {
    I_Instrument* instrument = bank->GetInstrument(i);
    out.PutInt(instrument->GetType());
    size_t v = 0;
    for (auto* node = instrument->Head(); node != nullptr && v < kInstrumentVariables;
         node = node->next, v++) {
      // The sample is pictured by its name, below.
      out.PutInt(node->item->GetID() == SIP_SAMPLE ? 0 : node->item->GetInt());
    }
    // A sample instrument has 23 variables and gets one filler; a MIDI instrument has 5 and gets
    // 19.
    for (; v < kInstrumentVariables; v++) {
      out.PutInt(0);
    }
    unsigned char* name = out.Take(kSampleName);
    // Clears the field for other kinds too, and keeps its last byte zero when a name fills the
    // other 255.
    std::memset(name, 0, kSampleName);
    if (instrument->GetType() == IT_SAMPLE) {
      const char* text = SampleName(*static_cast<SampleInstrument*>(instrument));
      std::strncpy(reinterpret_cast<char*>(name), text, kSampleName - 1);
    }
  }
  // Catches a size constant that no longer agrees with what was written.
  NAssert(out.Offset(image) == kImageSize);
}

void Apply(const unsigned char* image, Project& project) {
  // The cast is needed because one cursor class serves both directions; nothing here writes to the
  // image.
  Cursor in(const_cast<unsigned char*>(image));
  Song* song = project.GetSong();
  ForEachArray(project, [&in](void* data, size_t size) { in.Get(data, size); });
  for (int c = 0; c < CHAIN_COUNT; c++) {
    song->chain->used[c] = *in.Take(1) != 0;
  }
  for (int p = 0; p < PHRASE_COUNT; p++) {
    song->phrase->used[p] = *in.Take(1) != 0;
  }
  TableHolder* tables = TableHolder::GetInstance();
  for (int t = 0; t < TABLE_COUNT; t++) {
    tables->RestoreUsed(t, *in.Take(1) != 0);
  }

  size_t index = 0;
  for (auto* node = project.Head(); node != nullptr && index < kProjectVariables;
       node = node->next, index++) {
    SetIfDifferent(*node->item, in.GetInt());
  }
  for (; index < kProjectVariables; index++) {
    // Read and dropped, to bring the cursor to the first instrument record.
    in.GetInt();
  }

  InstrumentBank* bank = project.GetInstrumentBank();
  for (int i = 0; i < MAX_INSTRUMENT_COUNT; i++) {
    // The kind is set before the instrument is fetched, so the values below go into an instrument
    // of the stored kind.
    bank->SetKind(i, static_cast<InstrumentType>(in.GetInt()));
    I_Instrument* instrument = bank->GetInstrument(i);
    int32_t values[kInstrumentVariables];
    for (size_t v = 0; v < kInstrumentVariables; v++) {
      values[v] = in.GetInt();
    }
    char name[kSampleName];
    // Read for every kind, since each record has the field; only sample instruments use it.
    in.Get(name, kSampleName);
    name[kSampleName - 1] = '\0';
    // The sample first: choosing it resets the frame parameters, which follow it in the list.
    if (instrument->GetType() == IT_SAMPLE) {
      ChooseSample(*static_cast<SampleInstrument*>(instrument), name);
    }
    size_t v = 0;
    for (auto* node = instrument->Head(); node != nullptr && v < kInstrumentVariables;
         node = node->next, v++) {
      // The sample's own place holds 0 and is passed over, but v still counts it, so the later
      // values stay in line with their variables.
      if (node->item->GetID() != SIP_SAMPLE) {
        SetIfDifferent(*node->item, values[v]);
      }
    }
  }
}

bool IsBookkeeping(size_t offset, size_t length) {
  // Taking the flags out of the song and table sizes leaves the raw arrays alone, whose end is
  // where the flags begin.
  const size_t flags = kSongBytes - CHAIN_COUNT - PHRASE_COUNT + kTablesBytes - TABLE_COUNT +
                       kGrooveBytes;
  // The whole range must lie within the flags; one that also touches an array or a project
  // variable gives false.
  return offset >= flags && offset + length <= flags + CHAIN_COUNT + PHRASE_COUNT + TABLE_COUNT;
}

bool RebuildsInstrument(const unsigned char* image, Project& project) {
  // The flags are already within the song and table sizes, so this sum passes over them too.
  const unsigned char* record = image + kSongBytes + kTablesBytes + kGrooveBytes +
                                4 * kProjectVariables;
  InstrumentBank* bank = project.GetInstrumentBank();
  for (int i = 0; i < MAX_INSTRUMENT_COUNT; i++, record += kInstrumentRecord) {
    int32_t kind;
    std::memcpy(&kind, record, sizeof(kind));
    // One differing kind is enough, and nothing is changed by asking, so this can be called before
    // Apply.
    if (kind != bank->GetInstrument(i)->GetType()) {
      return true;
    }
  }
  return false;
}

} // namespace ModelImage
