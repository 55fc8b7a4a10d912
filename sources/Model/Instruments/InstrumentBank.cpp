#include "Model/Instruments/InstrumentBank.h"
#include "Model/Section.h"

#include "Model/Instruments/I_SampleEngine.h"
#include "Model/Instruments/MidiInstrument.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Instruments/SampleVariable.h"
#include "Model/Persistency/PersistencyDocument.h"
#include "Model/Samples/SamplePool.h"
#include "System/Config.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/ValueRange.h"
#include "System/Console/Trace.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <tinyxml2.h>

namespace {

// The ranges the instrument view edits in. The frame numbers "start", "loopstart" and "end"
// depend on a sample that may be absent or replaced; the voice keeps its reads inside the
// sample, so only what no sample can mean (a negative frame) is held. A table number outside
// the store means no table.
const ValueRange kSampleRanges[] = {
    {SIP_VOLUME, 0, 255},       {SIP_CRUSH, 1, 16},          {SIP_CRUSHVOL, 0, 255},
    {SIP_DOWNSMPL, 0, 8},       {SIP_ROOTNOTE, 0, 127},      {SIP_FINETUNE, 0, 255},
    {SIP_PAN, 0, 254},          {SIP_FILTCUTOFF, 0, 255},    {SIP_FILTRESO, 0, 255},
    {SIP_FILTMIX, 0, 255},      {SIP_ATTENUATE, 1, 255},     {SIP_START, 0, INT32_MAX},
    {SIP_SLICES, 1, 255},       {SIP_LOOPSTART, 0, INT32_MAX}, {SIP_END, 0, INT32_MAX},
    {SIP_TABLE, -1, 127, true, -1}, {SIP_FBTUNE, 0, 255},    {SIP_FBMIX, 0, 255},
};
const ValueRange kMidiRanges[] = {
    {MIP_CHANNEL, 0, 15},
    {MIP_NOTELENGTH, 0, 255},
    {MIP_VOLUME, 0, 255},
    {MIP_TABLE, -1, 127, true, -1},
};

} // namespace

InstrumentBank::InstrumentBank() : Persistent(SectionName("INSTRUMENTBANK")) {
  // The legacy downsampling belongs to the project whose file asks for it.
  SampleInstrument::SetDownsamplingLegacy(false);
  for (int i = 0; i < MAX_INSTRUMENT_COUNT; i++) {
    instruments_[i] = Create(i < MAX_SAMPLEINSTRUMENT_COUNT ? IT_SAMPLE : IT_MIDI, i);
  }
  Trace::Debug("All instrument loaded");
}

InstrumentBank::~InstrumentBank() = default;

std::unique_ptr<I_Instrument> InstrumentBank::Create(InstrumentType type, int index) {
  if (type == IT_SAMPLE) {
    return std::make_unique<SampleInstrument>(index);
  }
  auto midi = std::make_unique<MidiInstrument>();
  if (index >= MAX_SAMPLEINSTRUMENT_COUNT) {
    midi->SetChannel(index - MAX_SAMPLEINSTRUMENT_COUNT);
  }
  return midi;
}

void InstrumentBank::AssignDefaultSamples() {
  int count = SamplePool::GetInstance()->GetNameListSize();
  for (int i = 0; i < MAX_SAMPLEINSTRUMENT_COUNT; i++) {
    I_Instrument* instrument = instruments_[i].get();
    if (instrument->GetType() != IT_SAMPLE) {
      continue;
    }
    auto* sample = static_cast<SampleInstrument*>(instrument);
    sample->SetSample(i < count ? i : -1);
    // While a project loads, watched variables do not notify, so the change would never
    // reach the instrument and "end" would stay 0: a silent instrument.
    if (!WatchedVariable::IsEnabled()) {
      sample->ApplySampleChange();
    }
  }
}

void InstrumentBank::Init() {
  for (auto& instrument : instruments_) {
    instrument->Init();
  }
}

void InstrumentBank::OnStart() {
  for (auto& instrument : instruments_) {
    instrument->OnStart();
  }
  I_SampleEngine* engine = I_SampleEngine::GetInstance();
  if (engine != nullptr) {
    engine->OnBankStart();
  }
}

unsigned short InstrumentBank::GetNextFreeInstrument() {
  // A sample slot without a sample is free, unless it keeps a missing sample's name.
  for (int i = 0; i < MAX_SAMPLEINSTRUMENT_COUNT; i++) {
    I_Instrument* instrument = instruments_[i].get();
    if (instrument->GetType() == IT_SAMPLE && instrument->IsEmpty()) {
      return static_cast<unsigned short>(i);
    }
  }
  return NO_MORE_INSTRUMENT;
}

const char* InstrumentBank::ParameterText(I_Instrument& instrument, Variable& variable) {
  // The sample's text is the instrument's name, which is also a missing sample's name.
  if (variable.GetID() == SIP_SAMPLE && instrument.GetType() == IT_SAMPLE) {
    return instrument.GetName();
  }
  return variable.GetString();
}

unsigned short InstrumentBank::Clone(int index) {
  unsigned short free = GetNextFreeInstrument();
  if (free == NO_MORE_INSTRUMENT || free == index || index < 0 || index >= MAX_INSTRUMENT_COUNT) {
    return NO_MORE_INSTRUMENT;
  }
  I_Instrument* source = instruments_[index].get();
  // A clone of the slot's own type is written into the object already there: a player channel
  // may still hold it (a note that named the empty instrument), and must not be left holding
  // a deleted one. Only a clone of the other type replaces the object.
  if (instruments_[free]->GetType() != source->GetType()) {
    instruments_[free] = Create(source->GetType(), free);
  }
  I_Instrument* copy = instruments_[free].get();
  for (auto* node = source->Head(); node != nullptr; node = node->next) {
    Variable* target = copy->FindVariable(node->item->GetID());
    if (target != nullptr) {
      target->CopyFrom(*node->item);
    }
  }
  if (source->GetType() == IT_SAMPLE) {
    static_cast<SampleInstrument*>(copy)->SetMissingSample(
        static_cast<SampleInstrument*>(source)->GetMissingSample());
  }
  return free;
}

void InstrumentBank::SetKind(int index, InstrumentType type) {
  if (index >= 0 && index < MAX_INSTRUMENT_COUNT && instruments_[index]->GetType() != type) {
    instruments_[index] = Create(type, index);
  }
}

void InstrumentBank::SaveContent(tinyxml2::XMLElement* element) {
  tinyxml2::XMLDocument* document = element->GetDocument();
  for (int i = 0; i < MAX_INSTRUMENT_COUNT; i++) {
    I_Instrument* instrument = instruments_[i].get();
    if (instrument->IsEmpty()) {
      continue;
    }
    tinyxml2::XMLElement* node = document->NewElement("INSTRUMENT");
    element->InsertEndChild(node);
    char id[3];
    std::snprintf(id, sizeof(id), "%02X", i);
    node->SetAttribute("ID", id);
    node->SetAttribute("TYPE", instrument->GetType() == IT_SAMPLE ? "Sample" : "Midi");
    for (auto* v = instrument->Head(); v != nullptr; v = v->next) {
      tinyxml2::XMLElement* param = document->NewElement("PARAM");
      node->InsertEndChild(param);
      param->SetAttribute("NAME", v->item->GetName());
      param->SetAttribute("VALUE", ParameterText(*instrument, *v->item));
    }
  }
}

void InstrumentBank::RestoreContent(tinyxml2::XMLElement* element) {
  PersistencyDocument* document = PersistencyDocument::Of(element);
  int version = document != nullptr ? document->GetVersion() : 0;
  if (version < 130 && Config::GetInstance()->GetValue("LEGACYDOWNSAMPLING") != nullptr) {
    SampleInstrument::SetDownsamplingLegacy(true);
    Trace::Log("CONFIG", "Enabling downsampling legacy");
  }

  for (tinyxml2::XMLElement* node = element->FirstChildElement("INSTRUMENT"); node != nullptr;
       node = node->NextSiblingElement("INSTRUMENT")) {
    int id = ReadHexId(node->Attribute("ID"));
    if (id < 0) {
      Trace::Error("Ignoring instrument with ID %s",
                   node->Attribute("ID") != nullptr ? node->Attribute("ID") : "(none)");
      continue;
    }
    if (id >= MAX_INSTRUMENT_COUNT) {
      continue;
    }
    InstrumentType type = id < MAX_SAMPLEINSTRUMENT_COUNT ? IT_SAMPLE : IT_MIDI;
    const char* typeText = node->Attribute("TYPE");
    if (typeText != nullptr) {
      if (std::strcmp(typeText, "Sample") == 0) {
        type = IT_SAMPLE;
      } else if (std::strcmp(typeText, "Midi") == 0) {
        type = IT_MIDI;
      } else {
        // Not one of the two kinds: the slot keeps the kind its number gives it.
        Trace::Error("Instrument %02X has unknown type %s; restored as %s", id, typeText,
                     type == IT_SAMPLE ? "Sample" : "Midi");
      }
    }
    if (instruments_[id]->GetType() != type) {
      instruments_[id] = Create(type, id);
    }
    I_Instrument* instrument = instruments_[id].get();

    for (tinyxml2::XMLElement* param = node->FirstChildElement("PARAM"); param != nullptr;
         param = param->NextSiblingElement("PARAM")) {
      const char* name = param->Attribute("NAME");
      const char* value = param->Attribute("VALUE");
      if (name == nullptr) {
        continue;
      }
      if (value == nullptr) {
        value = "";
      }
      if (std::strcmp(name, "filter dist") == 0) {
        name = "filter mode";
        value = std::strcmp(value, "none") == 0 ? "original" : "scream";
      }
      for (auto* v = instrument->Head(); v != nullptr; v = v->next) {
        if (std::strcmp(v->item->GetName(), name) != 0) {
          continue;
        }
        if (v->item->GetID() == SIP_SAMPLE) {
          auto* sample = static_cast<SampleVariable*>(v->item);
          sample->SetSampleName(value);
          // A name the pool does not hold is kept, so that the instrument and its
          // parameters survive the next save ("(null)" is the text of no sample).
          bool missing =
              sample->GetInt() < 0 && value[0] != '\0' && std::strcmp(value, "(null)") != 0;
          static_cast<SampleInstrument*>(instrument)->SetMissingSample(missing ? value : "");
          if (missing) {
            Trace::Log("INSTRUMENTS", "Instrument %02X: sample %s is missing; kept by name", id,
                       value);
          }
        } else {
          v->item->SetString(value, true);
        }
      }
    }

    if (version < 38) {
      Variable* drive = instrument->FindVariable(SIP_CRUSHVOL);
      Variable* volume = instrument->FindVariable(SIP_VOLUME);
      Variable* crush = instrument->FindVariable(SIP_CRUSH);
      if (drive != nullptr && volume != nullptr && crush != nullptr && crush->GetInt() != 16) {
        int old = volume->GetInt();
        volume->SetInt(drive->GetInt(), true);
        drive->SetInt(old, true);
      }
    }

    char owner[16];
    std::snprintf(owner, sizeof(owner), "instrument %02X", id);
    if (instrument->GetType() == IT_SAMPLE) {
      HoldInRanges(*instrument, kSampleRanges, sizeof(kSampleRanges) / sizeof(kSampleRanges[0]),
                   owner);
    } else {
      HoldInRanges(*instrument, kMidiRanges, sizeof(kMidiRanges) / sizeof(kMidiRanges[0]), owner);
    }
  }
}
