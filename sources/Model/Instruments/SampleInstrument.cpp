/*
 * Keeps a sample instrument's parameters as variables, copies their values into a plain cache and
 * leaves the voices to the installed sample engine. A new choice of sample arrives in Update,
 * which rebinds the source and resets the frame range at once, or, while the instrument plays,
 * sets a flag that Start acts on. Start, Render and ProcessCommand hand their work to the engine
 * and return early when there is no source or no engine. They share one source pointer with the
 * binding code, so Update clears it when a deferred change finds that source gone from the pool.
 */
#include "Model/Instruments/SampleInstrument.h"

#include "Model/Instruments/I_SampleEngine.h"
#include "Model/Instruments/SampleVariable.h"
#include "Model/Samples/SamplePool.h"
#include "Model/Samples/SoundSource.h"

#include <cstring>

namespace {
// A text's position in these lists is the integer that reaches the cache. The counts 2, 3 and 6
// given in the constructor must match the lengths.
const char* const kInterpolation[] = {"linear", "none"};
const char* const kFilterModes[] = {"original", "bassy", "scream"};
const char* const kLoopModes[] = {"none",   "loop",        "ping pong",
                                  "oscillator", "looper sync", "slicer"};
} // namespace

SampleInstrument::SampleInstrument(int bankIndex) : bankIndex_(bankIndex) {
  std::memset(&tableState_, 0, sizeof(tableState_));
  // Inserted ahead of start, loopstart and end, because ModelImage restores values in list order
  // and choosing a sample overwrites those three.
  sample_ = new SampleVariable("sample", SIP_SAMPLE);
  Insert(sample_);
  Insert(new Variable("volume", SIP_VOLUME, 0x80));
  Insert(new Variable("interpol", SIP_INTERPOLATION, kInterpolation, 2, 0));
  Insert(new Variable("crush", SIP_CRUSH, 16));
  Insert(new Variable("crushdrive", SIP_CRUSHVOL, 0xFF));
  Insert(new Variable("downsample", SIP_DOWNSMPL, 0));
  Insert(new Variable("root note", SIP_ROOTNOTE, 0x3C));
  Insert(new Variable("fine tune", SIP_FINETUNE, 0x7F));
  Insert(new Variable("pan", SIP_PAN, 0x7F));
  Insert(new Variable("filter cut", SIP_FILTCUTOFF, 0xFF));
  Insert(new Variable("filter res", SIP_FILTRESO, 0));
  Insert(new Variable("filter type", SIP_FILTMIX, 0));
  Insert(new Variable("filter mode", SIP_FILTMODE, kFilterModes, 3, 0));
  Insert(new Variable("attenuate", SIP_ATTENUATE, 0xFF));
  start_ = new WatchedVariable("start", SIP_START, 0);
  Insert(start_);
  Insert(new Variable("loopmode", SIP_LOOPMODE, kLoopModes, 6, 0));
  Insert(new Variable("slices", SIP_SLICES, 1));
  loopStart_ = new WatchedVariable("loopstart", SIP_LOOPSTART, 0);
  Insert(loopStart_);
  end_ = new WatchedVariable("end", SIP_END, 0);
  Insert(end_);
  Insert(new Variable("table", SIP_TABLE, -1));
  Insert(new Variable("table automation", SIP_TABLEAUTO, false));
  Insert(new Variable("feedback tune", SIP_FBTUNE, 0xB0));
  Insert(new Variable("feedback mix", SIP_FBMIX, 0));

  // The defaults were set before this listener was attached, so each one is passed to the cache by
  // hand.
  for (Node* node = Head(); node != nullptr; node = node->next) {
    node->item->SetListener(this);
    OnVariableChanged(*node->item);
  }

  sample_->AddObserver(*this);
  start_->AddObserver(*this);
  loopStart_->AddObserver(*this);
  end_->AddObserver(*this);
}

SampleInstrument::~SampleInstrument() {
  // The engine's voices may still refer to this instrument, so they are released before its fields
  // go away.
  if (I_SampleEngine* engine = I_SampleEngine::GetInstance()) {
    engine->ReleaseVoices(*this);
  }
}

bool SampleInstrument::Init() {
  // Binds the source without touching start, loopstart and end, so values already restored
  // survive; ApplySampleChange would reset them.
  source_ = SamplePool::GetInstance()->GetSource(sample_->GetInt());
  std::memset(&tableState_, 0, sizeof(tableState_));
  return false;
}

void SampleInstrument::ApplySampleChange() {
  source_ = SamplePool::GetInstance()->GetSource(sample_->GetInt());
  // A single source of 44100 frames gives an end of 44100; a multi source, or none, gives 0.
  int size = source_ != nullptr && !source_->IsMulti() ? source_->GetSize(-1) : 0;
  end_->SetInt(size, true);
  loopStart_->SetInt(0, true);
  start_->SetInt(0, true);
  pendingSampleChange_ = false;
  SetChanged();
  NotifyObservers();
}

void SampleInstrument::Update(Observable& subject, void*) {
  // The frame variables are observed too, and ApplySampleChange sets them itself, so their notices
  // end here. The cast makes both sides addresses of the same Observable base.
  if (&subject != static_cast<Observable*>(sample_)) {
    return;
  }
  // A sample chosen anew takes the place of a missing one.
  missingSample_.clear();
  if (!playing_) {
    ApplySampleChange();
    return;
  }
  pendingSampleChange_ = true;
  // A source that has left the pool must not be read until the change applies.
  SamplePool* pool = SamplePool::GetInstance();
  bool present = false;
  for (int i = 0; i < pool->GetNameListSize(); i++) {
    // Compares addresses only, so a source that is already gone is never read.
    if (pool->GetSource(i) == source_) {
      present = true;
      break;
    }
  }
  if (!present) {
    source_ = nullptr;
  }
}

void SampleInstrument::OnVariableChanged(const Variable& variable) {
  parameters_.Take(variable.GetID(), variable.GetInt());
}

bool SampleInstrument::Start(int channel, unsigned char note, bool newInstrument) {
  // Comes before the source test, because Update may have cleared the source while the change
  // waited.
  if (pendingSampleChange_) {
    ApplySampleChange();
  }
  // Set even when the start fails below, so a sample chosen afterwards waits for the next Start
  // unless Stop comes first.
  playing_ = true;
  if (source_ == nullptr) {
    return false;
  }
  I_SampleEngine* engine = I_SampleEngine::GetInstance();
  return engine != nullptr && engine->Start(*this, channel, note, newInstrument);
}

void SampleInstrument::Stop(int) { playing_ = false; }

void SampleInstrument::OnStart() { std::memset(&tableState_, 0, sizeof(tableState_)); }

bool SampleInstrument::Render(int channel, int32_t* buffer, int size, bool updateTick) {
  MixForm form;
  return RenderScaled(channel, buffer, size, updateTick, form);
}

bool SampleInstrument::RenderScaled(int channel, int32_t* buffer, int size, bool updateTick,
                                    MixForm& form) {
  if (source_ == nullptr) {
    // Set on the silent paths as well, so the caller does not read a leftover value.
    form.mono = false;
    return false;
  }
  I_SampleEngine* engine = I_SampleEngine::GetInstance();
  if (engine == nullptr) {
    form.mono = false;
    return false;
  }
  return engine->Render(*this, channel, buffer, size, updateTick, form);
}

void SampleInstrument::ProcessCommand(int channel, uint32_t command, unsigned short value) {
  if (source_ == nullptr) {
    return;
  }
  I_SampleEngine* engine = I_SampleEngine::GetInstance();
  if (engine != nullptr) {
    engine->ProcessCommand(*this, channel, command, value);
  }
}

bool SampleInstrument::IsEmpty() {
  // An index of -1 alone is not enough: an instrument with a missing sample has it too, yet counts
  // as in use.
  return sample_->GetInt() == -1 && missingSample_.empty();
}

const char* SampleInstrument::GetName() {
  return missingSample_.empty() ? sample_->GetString() : missingSample_.c_str();
}

void SampleInstrument::Purge() {
  for (Node* node = Head(); node != nullptr; node = node->next) {
    node->item->Reset();
  }
  missingSample_.clear();
  // Cleared last, so that no source stays bound whatever the resets above set off.
  source_ = nullptr;
}

int SampleInstrument::GetTable() {
  const int table = parameters_.table;
  return table > 128 ? -1 : table;
}

bool SampleInstrument::GetTableAutomation() { return parameters_.tableAutomation; }

void SampleInstrument::SetSample(int index) {
  // Cleared here as well as in Update, so the old name goes even if setting the index brings no
  // notification.
  missingSample_.clear();
  sample_->SetInt(index, true);
}

int SampleInstrument::GetSample() const { return sample_->GetInt(); }

int SampleInstrument::GetSampleSize(int channel) {
  if (source_ == nullptr) {
    return 0;
  }
  int note = -1;
  I_SampleEngine* engine = I_SampleEngine::GetInstance();
  if (channel >= 0 && engine != nullptr) {
    // Without a voice note the size is asked for with -1, as ApplySampleChange does.
    note = engine->GetVoiceNote(*this, channel);
  }
  return source_->GetSize(note);
}
