/*
 * Keeps a project's settings as named variables beside its song and instrument bank, and moves
 * them to and from the PROJECT element of a save file. The constructor sets the defaults;
 * RestoreContent then overwrites those the file names, converts an older form of the transposition
 * and bounds the numbers. The getters read the variables at each call, so a tap or a restore shows
 * at the next read. PurgeInstruments looks at every phrase, even those no chain names, so running
 * PurgeSequencer first lets go of more.
 */
#include "Model/Project/Project.h"
#include "Model/Section.h"

#include "Foundation/NumberText.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Persistency/PersistencyDocument.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/I_MidiOutputs.h"
#include "Model/Project/SyncMaster.h"
#include "Model/Samples/SamplePool.h"
#include "Model/Status.h"
#include "Model/Tables/Groove.h"
#include "Model/Tables/TableHolder.h"
#include "Model/ValueRange.h"
#include "System/System.h"
#include "System/Timer/Timer.h"

#include <tinyxml2.h>

namespace {

// Taps are timed on the timer clock, so that a scripted session taps as its script says.
int32_t Clock() { return TimerService::Clock(); }

} // namespace

Project::Project() : Persistent(SectionName("PROJECT")) {
  Insert(new WatchedVariable("tempo", VAR_TEMPO, 138));
  Insert(new Variable("master", VAR_MASTERVOL, 100));
  Insert(new Variable("wrap", VAR_WRAP, false));
  Insert(new Variable("transpose", VAR_TRANSPOSE, 0));
  // Must come before the variable is built, which takes the list's data and size.
  BuildMidiDeviceList();
  midiDevice_ = new WatchedVariable("midi", VAR_MIDIDEVICE, midiDeviceList_.data(),
                                    static_cast<int>(midiDeviceList_.size()), 0);
  Insert(midiDevice_);
  midiDevice_->AddObserver(*this);

  // The Persistent base joined the persistence service before these two are built, so PROJECT
  // comes ahead of their sections in a save file.
  song_ = std::make_unique<Song>();
  instrumentBank_ = std::make_unique<InstrumentBank>();
  TableHolder::GetInstance();
  Groove::GetInstance()->Clear();
  // The clock is shared by all projects of a run: a project without a save file must not
  // inherit the table ratio of the one before.
  SyncMaster::GetInstance()->SetTableRatio(1);
  tapCount_ = 0;
  Status::Set("About to load project");
}

Project::~Project() {
  // The variable sits in the container base, which is destroyed only after this body, so the
  // pointer is still good here.
  midiDevice_->RemoveObserver(*this);
  // The bank and the song leave the persistence service with their sections.
  instrumentBank_.reset();
  song_.reset();
}

void Project::BuildMidiDeviceList() {
  midiDeviceNames_.clear();
  midiDeviceList_.clear();
  I_MidiOutputs* outputs = I_MidiOutputs::GetInstance();
  int count = outputs != nullptr ? outputs->GetOutputCount() : 0;
  for (int i = 0; i < count; i++) {
    const char* name = outputs->GetOutputName(i);
    // A device without a name keeps its place as an empty string, so positions in the list still
    // match the service's indices.
    midiDeviceNames_.push_back(name != nullptr ? name : "");
  }
  // A second pass, because adding a name can reallocate the vector and move the strings, which
  // would leave pointers taken earlier dangling. For the same reason midiDeviceNames_ must not
  // change while the list is in use.
  for (const std::string& name : midiDeviceNames_) {
    midiDeviceList_.push_back(name.c_str());
  }
}

// The nudge is added on reading and never stored in the variable, so it is not saved: 138 with a
// nudge of 3 plays as 141 and decays back to 138.
int Project::GetTempo() { return FindVariable(VAR_TEMPO)->GetInt() + tempoNudge_; }

int Project::GetMasterVolume() { return FindVariable(VAR_MASTERVOL)->GetInt(); }

int Project::GetTranspose() {
  int transpose = FindVariable(VAR_TRANSPOSE)->GetInt();
  return transpose > 128 ? transpose - 128 : transpose;
}

bool Project::GetWrap() { return FindVariable(VAR_WRAP)->GetBool(); }

void Project::NudgeTempo(int delta) { tempoNudge_ += delta; }

void Project::DecayTempoNudge() {
  if (tempoNudge_ > 0) {
    tempoNudge_--;
  } else if (tempoNudge_ < 0) {
    tempoNudge_++;
  }
}

void Project::OnTempoTap() {
  int now = Clock();
  if (tapCount_ == 0) {
    tapTimes_[0] = now;
    tapCount_ = 1;
    return;
  }
  int elapsed = now - tapTimes_[tapCount_ - 1];
  if (elapsed == 0) {
    // Two taps in the same millisecond have no tempo: a bounce of the key.
    return;
  }
  // The gap since the last tap decides whether the series goes on. At 1935 ms the result is 31 and
  // the tap counts; from 1936 ms it is 30 or less, and this tap becomes the first of a new series.
  int bpm = NumberText::TruncateToInt(60000.0 / elapsed);
  if (bpm <= 30) {
    tapTimes_[0] = now;
    tapCount_ = 1;
    return;
  }
  // At most three taps are kept, and the tempo is the mean over the gaps between them. With taps
  // at 0, 500, 1000 and 1400 ms, the fourth drops the first, and 2 * 60000 / (1400 - 500) gives
  // 133.
  if (tapCount_ == 3) {
    tapTimes_[0] = tapTimes_[1];
    tapTimes_[1] = tapTimes_[2];
  } else {
    tapCount_++;
  }
  int tempo = NumberText::TruncateToInt((tapCount_ - 1) * 60000.0 / (now - tapTimes_[0]));
  FindVariable(VAR_TEMPO)->SetInt(tempo, true);
  tapTimes_[tapCount_ - 1] = now;
}

// Marks from the top down before erasing: song cells mark chains, then marked chains mark phrases.
// The song must be scanned completely first, since a chain's mark decides whether its phrases
// count. A phrase named only by an unused chain is therefore emptied in the same call.
void Project::PurgeSequencer() {
  ChainStore* chains = song_->chain;
  PhraseStore* phrases = song_->phrase;
  chains->ClearAllocation();
  phrases->ClearAllocation();
  for (int i = 0; i < SONG_ROW_COUNT * SONG_CHANNEL_COUNT; i++) {
    if (song_->data[i] != EMPTY_VALUE) {
      chains->SetUsed(song_->data[i]);
    }
  }
  for (int c = 0; c < CHAIN_COUNT; c++) {
    for (int r = 0; r < STEPS_PER_BLOCK; r++) {
      int i = c * STEPS_PER_BLOCK + r;
      if (chains->IsUsed(c)) {
        if (chains->data[i] != EMPTY_VALUE) {
          phrases->SetUsed(chains->data[i]);
        }
      } else {
        chains->data[i] = EMPTY_VALUE;
        chains->transpose[i] = 0;
      }
    }
  }
  for (int p = 0; p < PHRASE_COUNT; p++) {
    if (phrases->IsUsed(p)) {
      continue;
    }
    for (int s = 0; s < STEPS_PER_BLOCK; s++) {
      int i = p * STEPS_PER_BLOCK + s;
      phrases->note[i] = EMPTY_VALUE;
      phrases->instr[i] = EMPTY_VALUE;
      phrases->cmd1[i] = EMPTY_COMMAND;
      phrases->param1[i] = 0;
      phrases->cmd2[i] = EMPTY_COMMAND;
      phrases->param2[i] = 0;
    }
  }
}

void Project::PurgeInstruments(bool removeSamples) {
  bool used[MAX_INSTRUMENT_COUNT] = {};
  PhraseStore* phrases = song_->phrase;
  for (int i = 0; i < PHRASE_COUNT * STEPS_PER_BLOCK; i++) {
    // Also keeps a cell that names no instrument slot from indexing beyond the array.
    if (phrases->instr[i] < MAX_INSTRUMENT_COUNT) {
      used[phrases->instr[i]] = true;
    }
  }
  for (int i = 0; i < MAX_INSTRUMENT_COUNT; i++) {
    if (!used[i]) {
      instrumentBank_->GetInstrument(i)->Purge();
    }
  }
  if (!removeSamples) {
    return;
  }
  bool sampleUsed[MAX_PIG_SAMPLES] = {};
  // Read after the purge above, so the samples are judged by what the instruments hold now.
  for (int i = 0; i < MAX_INSTRUMENT_COUNT; i++) {
    I_Instrument* instrument = instrumentBank_->GetInstrument(i);
    if (instrument->GetType() != IT_SAMPLE) {
      continue;
    }
    int sample = static_cast<SampleInstrument*>(instrument)->GetSample();
    if (sample >= 0 && sample < MAX_PIG_SAMPLES) {
      sampleUsed[sample] = true;
    }
  }
  SamplePool* pool = SamplePool::GetInstance();
  int deleted = 0;
  // n is a sample's number before any deletion; each deletion moves the later ones down by one,
  // hence n - deleted. With samples 1 and 2 unused out of four, index 1 is deleted twice. The size
  // shrinks in step, so the test still stops at the original end.
  for (int n = 0; n < MAX_PIG_SAMPLES; n++) {
    if (!sampleUsed[n] && n - deleted < pool->GetNameListSize()) {
      pool->DeleteSample(n - deleted);
      deleted++;
    }
  }
}

void Project::Update(Observable& subject, void*) {
  // Compared by identity, so a notification from any other subject is ignored.
  if (&subject != static_cast<Observable*>(midiDevice_)) {
    return;
  }
  I_MidiOutputs* outputs = I_MidiOutputs::GetInstance();
  if (outputs != nullptr) {
    outputs->SetDeviceName(midiDevice_->GetString());
  }
}

void Project::SaveContent(tinyxml2::XMLElement* element) {
  element->SetAttribute("VERSION", "1.3");
  int ratio = SyncMaster::GetInstance()->GetTableRatio();
  // A ratio of 1 is left out: RestoreContent reads a missing attribute as 1 for the version
  // written here.
  if (ratio != 1) {
    char text[16];
    NumberText::FormatInt(ratio, text, sizeof(text));
    element->SetAttribute("TABLERATIO", text);
  }
  tinyxml2::XMLDocument* document = element->GetDocument();
  for (Node* node = VariableContainer::Head(); node != nullptr; node = node->next) {
    tinyxml2::XMLElement* parameter = document->NewElement("PARAMETER");
    element->InsertEndChild(parameter);
    parameter->SetAttribute("NAME", node->item->GetName());
    parameter->SetAttribute("VALUE", node->item->GetString());
  }
}

void Project::RestoreContent(tinyxml2::XMLElement* element) {
  // Stands for a file without a VERSION attribute. It lies below 33, so such a file also gets the
  // older default table ratio of 2 unless it names one. "1.3" becomes 130.
  int version = 32;
  const char* versionText = element->Attribute("VERSION");
  if (versionText != nullptr) {
    version = NumberText::TruncateToInt(NumberText::ToDouble(versionText) * 100);
  }
  restoredVersion_ = version;
  // Leaves the version on the document, where code that restores other sections can reach it.
  PersistencyDocument* document = PersistencyDocument::Of(element);
  if (document != nullptr) {
    document->SetVersion(version);
  }
  const char* ratioText = element->Attribute("TABLERATIO");
  int ratio = ratioText != nullptr ? NumberText::ToInt(ratioText) : version < 33 ? 2 : 1;
  // A table tick every tick up to one in 255: beyond any use, well within the arithmetic.
  SyncMaster::GetInstance()->SetTableRatio(HoldInRange(ratio, 1, 255, "table ratio"));

  for (tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    // A name this project does not have is passed over, and a variable the file does not mention
    // keeps its value from the constructor.
    Variable* variable = FindVariable(child->Attribute("NAME"));
    if (variable != nullptr) {
      const char* value = child->Attribute("VALUE");
      variable->SetString(value != nullptr ? value : "", true);
    }
  }

  // A transposition above 128 is an older form of value - 128 (GetTranspose reads it so); it
  // is restored in the form the project view edits.
  Variable* transpose = FindVariable(VAR_TRANSPOSE);
  // Has to precede the range check below: a stored 140 means 12, which is within -48 to 48, while
  // 140 itself is not.
  if (transpose->GetInt() > 128) {
    transpose->SetInt(transpose->GetInt() - 128, true);
  }
  // The tempo may be anything the program itself sets: tap tempo reaches 60000 for two taps
  // a millisecond apart. The master volume and the transposition are edited in the project
  // view's ranges.
  const ValueRange ranges[] = {
      {VAR_TEMPO, 1, 60000},
      {VAR_MASTERVOL, 10, 200},
      {VAR_TRANSPOSE, -48, 48},
  };
  HoldInRanges(*this, ranges, sizeof(ranges) / sizeof(ranges[0]), "project");
}
