#include "ProjectReport.h"

#include "JsonWriter.h"
#include "Model/Instruments/InstrumentBank.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Project/Project.h"
#include "Model/Project/SyncMaster.h"
#include "Model/Samples/SamplePool.h"
#include "Model/Samples/SoundFontPreset.h"
#include "Model/Samples/SoundSource.h"
#include "Model/Tables/Groove.h"
#include "Model/Tables/TableHolder.h"

#include <cstdio>

namespace {

std::string Hex(int value, int digits) {
  char text[16];
  std::snprintf(text, sizeof(text), "%0*X", digits, value);
  return text;
}

std::string Command(uint32_t code) { return FourCCText(code); }

void Samples(JsonWriter& json) {
  SamplePool* pool = SamplePool::GetInstance();
  json.Key("samples");
  json.BeginArray();
  for (int i = 0; i < pool->GetNameListSize(); i++) {
    SoundSource* source = pool->GetSource(i);
    json.BeginObject();
    json.Key("index");
    json.Int(i);
    json.Key("name");
    json.String(pool->GetNameList()[i]);
    if (const SoundFontPreset* preset = pool->GetSoundFontPreset(i)) {
      // A preset's frames, rate and loop depend on the note: it is listed by where it is from.
      json.Key("bankFile");
      json.String(preset->GetBankFileName());
      json.Key("preset");
      json.String(preset->GetName());
      json.Key("bank");
      json.Int(preset->GetBankNumber());
      json.Key("program");
      json.Int(preset->GetProgram());
      json.EndObject();
      continue;
    }
    json.Key("frames");
    json.Int(source->GetSize(-1));
    json.Key("rate");
    json.Int(source->GetSampleRate(-1));
    json.Key("channels");
    json.Int(source->GetChannelCount(-1));
    json.EndObject();
  }
  json.EndArray();
  json.Key("failedSamples");
  json.BeginArray();
  for (const SampleLoadFailure& failure : pool->GetLoadFailures()) {
    json.BeginObject();
    json.Key("file");
    json.String(failure.name);
    json.Key("reason");
    json.String(failure.reason);
    json.EndObject();
  }
  json.EndArray();
  json.Key("soundFonts");
  json.BeginArray();
  for (const SoundFontLoad& bank : pool->GetSoundFonts()) {
    json.BeginObject();
    json.Key("file");
    json.String(bank.name);
    json.Key("presets");
    json.Int(bank.presets);
    json.Key("presetsLeftOut");
    json.Int(bank.leftOut);
    json.EndObject();
  }
  json.EndArray();
}

void Instruments(JsonWriter& json, InstrumentBank& bank) {
  json.Key("instruments");
  json.BeginArray();
  for (int i = 0; i < MAX_INSTRUMENT_COUNT; i++) {
    I_Instrument* instrument = bank.GetInstrument(i);
    if (instrument->IsEmpty()) {
      continue;
    }
    json.BeginObject();
    json.Key("id");
    json.String(Hex(i, 2));
    json.Key("type");
    json.String(instrument->GetType() == IT_SAMPLE ? "Sample" : "Midi");
    json.Key("name");
    json.String(instrument->GetName());
    // An instrument whose sample is not in the pool keeps its name, shown as missing.
    if (instrument->GetType() == IT_SAMPLE &&
        static_cast<SampleInstrument*>(instrument)->IsSampleMissing()) {
      json.Key("sampleMissing");
      json.Bool(true);
    }
    json.Key("parameters");
    json.BeginObject();
    for (auto* node = instrument->Head(); node != nullptr; node = node->next) {
      json.Key(node->item->GetName());
      json.String(InstrumentBank::ParameterText(*instrument, *node->item));
    }
    json.EndObject();
    json.EndObject();
  }
  json.EndArray();
}

void SongRows(JsonWriter& json, Song& song) {
  json.Key("song");
  json.BeginArray();
  for (int row = 0; row < SONG_ROW_COUNT; row++) {
    bool empty = true;
    for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
      empty = empty && song.data[row * SONG_CHANNEL_COUNT + c] == EMPTY_VALUE;
    }
    if (empty) {
      continue;
    }
    json.BeginObject();
    json.Key("row");
    json.String(Hex(row, 2));
    json.Key("chains");
    json.BeginArray();
    for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
      unsigned char chain = song.data[row * SONG_CHANNEL_COUNT + c];
      json.String(chain == EMPTY_VALUE ? "--" : Hex(chain, 2));
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
}

void Chains(JsonWriter& json, ChainStore& chains) {
  json.Key("chains");
  json.BeginArray();
  for (int c = 0; c < CHAIN_COUNT; c++) {
    if (!chains.IsUsed(c)) {
      continue;
    }
    json.BeginObject();
    json.Key("id");
    json.String(Hex(c, 2));
    json.Key("rows");
    json.BeginArray();
    for (int r = 0; r < STEPS_PER_BLOCK; r++) {
      int i = c * STEPS_PER_BLOCK + r;
      if (chains.data[i] == EMPTY_VALUE && chains.transpose[i] == 0) {
        continue;
      }
      json.BeginObject();
      json.Key("row");
      json.Int(r);
      json.Key("phrase");
      json.String(chains.data[i] == EMPTY_VALUE ? "--" : Hex(chains.data[i], 2));
      json.Key("transpose");
      json.String(Hex(chains.transpose[i], 2));
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
}

void Phrases(JsonWriter& json, PhraseStore& phrases) {
  json.Key("phrases");
  json.BeginArray();
  for (int p = 0; p < PHRASE_COUNT; p++) {
    if (!phrases.IsUsed(p)) {
      continue;
    }
    json.BeginObject();
    json.Key("id");
    json.String(Hex(p, 2));
    json.Key("steps");
    json.BeginArray();
    for (int s = 0; s < STEPS_PER_BLOCK; s++) {
      int i = p * STEPS_PER_BLOCK + s;
      if (phrases.note[i] == EMPTY_VALUE && phrases.instr[i] == EMPTY_VALUE &&
          phrases.cmd1[i] == EMPTY_COMMAND && phrases.cmd2[i] == EMPTY_COMMAND &&
          phrases.param1[i] == 0 && phrases.param2[i] == 0) {
        continue;
      }
      json.BeginObject();
      json.Key("step");
      json.Int(s);
      json.Key("note");
      if (phrases.note[i] == EMPTY_VALUE) {
        json.String("--");
      } else {
        json.Int(phrases.note[i]);
      }
      json.Key("instrument");
      json.String(phrases.instr[i] == EMPTY_VALUE ? "--" : Hex(phrases.instr[i], 2));
      json.Key("command1");
      json.String(Command(phrases.cmd1[i]) + " " + Hex(phrases.param1[i], 4));
      json.Key("command2");
      json.String(Command(phrases.cmd2[i]) + " " + Hex(phrases.param2[i], 4));
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
}

void Tables(JsonWriter& json) {
  TableHolder* tables = TableHolder::GetInstance();
  json.Key("tables");
  json.BeginArray();
  for (int t = 0; t < TABLE_COUNT; t++) {
    if (!tables->IsUsed(t)) {
      continue;
    }
    Table& table = tables->GetTableData(t);
    json.BeginObject();
    json.Key("id");
    json.String(Hex(t, 2));
    json.Key("rows");
    json.BeginArray();
    for (int r = 0; r < TABLE_STEPS; r++) {
      if (table.cmd1[r] == EMPTY_COMMAND && table.cmd2[r] == EMPTY_COMMAND &&
          table.cmd3[r] == EMPTY_COMMAND && table.param1[r] == 0 && table.param2[r] == 0 &&
          table.param3[r] == 0) {
        continue;
      }
      json.BeginObject();
      json.Key("row");
      json.Int(r);
      json.Key("columns");
      json.BeginArray();
      json.String(Command(table.cmd1[r]) + " " + Hex(table.param1[r], 4));
      json.String(Command(table.cmd2[r]) + " " + Hex(table.param2[r], 4));
      json.String(Command(table.cmd3[r]) + " " + Hex(table.param3[r], 4));
      json.EndArray();
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
}

void Grooves(JsonWriter& json) {
  Groove* groove = Groove::GetInstance();
  json.Key("grooves");
  json.BeginArray();
  for (int g = 0; g < GROOVE_COUNT; g++) {
    const unsigned char* steps = groove->GetGroove(g);
    bool standard = steps[0] == 6 && steps[1] == 6;
    for (int s = 2; s < GROOVE_STEPS; s++) {
      standard = standard && steps[s] == GROOVE_END;
    }
    if (standard) {
      continue;
    }
    json.BeginObject();
    json.Key("id");
    json.String(Hex(g, 2));
    json.Key("steps");
    json.BeginArray();
    for (int s = 0; s < GROOVE_STEPS; s++) {
      if (steps[s] == GROOVE_END) {
        json.String("--");
      } else {
        json.Int(steps[s]);
      }
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
}

} // namespace

namespace ProjectReport {

std::string Build(const std::string& folder, Project& project, bool hadSaveFile) {
  JsonWriter json;
  json.BeginObject();
  json.Key("folder");
  json.String(folder);
  json.Key("saveFile");
  json.Bool(hadSaveFile);
  json.Key("version");
  json.Int(project.GetRestoredVersion());
  json.Key("tableRatio");
  json.Int(SyncMaster::GetInstance()->GetTableRatio());
  json.Key("tempo");
  json.Int(project.FindVariable(VAR_TEMPO)->GetInt());
  json.Key("master");
  json.Int(project.GetMasterVolume());
  json.Key("transpose");
  json.Int(project.FindVariable(VAR_TRANSPOSE)->GetInt());
  json.Key("wrap");
  json.Bool(project.GetWrap());
  json.Key("midi");
  json.String(project.FindVariable(VAR_MIDIDEVICE)->GetString());
  Samples(json);
  Instruments(json, *project.GetInstrumentBank());
  SongRows(json, *project.GetSong());
  Chains(json, *project.GetSong()->chain);
  Phrases(json, *project.GetSong()->phrase);
  Tables(json);
  Grooves(json);
  json.EndObject();
  return json.Text();
}

} // namespace ProjectReport
