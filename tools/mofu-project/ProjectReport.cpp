/*
 * Turns a loaded project into one JSON text. Build opens the root object, writes the project
 * settings and then calls one helper per section; each helper writes its own keys and arrays, so
 * it needs an open object. Samples, tables and grooves come from singletons and not from the
 * Project argument, so these must hold the same project's data when Build runs. Unused entries are
 * left out and the rest carry their index or ID, so a gap in the numbers is an entry that was
 * skipped.
 */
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

// Every ID (instrument, chain, phrase, table, groove) is written the way the screen shows it:
// two upper-case hexadecimal digits.
std::string Hex(int value, int digits) {
  char text[16];
  // digits is a minimum width: 10 gives 0A, while a value above 255 would take more than two.
  std::snprintf(text, sizeof(text), "%0*X", digits, value);
  return text;
}

void Id(JsonWriter& json, int value) {
  json.String(Hex(value, 2));
}

// An ID, or null for the empty cell.
void IdOrNull(JsonWriter& json, unsigned char value) {
  // Null keeps an empty cell apart from ID 00, which is a real one.
  if (value == EMPTY_VALUE) {
    json.Null();
  } else {
    Id(json, value);
  }
}

// {"command": "VOLM", "parameter": 576}; an empty command is null, its parameter kept.
void Command(JsonWriter& json, uint32_t code, uint16_t parameter) {
  json.BeginObject();
  json.Key("command");
  if (code == EMPTY_COMMAND) {
    json.Null();
  } else {
    json.String(FourCCText(code));
  }
  json.Key("parameter");
  json.Int(parameter);
  json.EndObject();
}

// A variable by its type: numbers, booleans, the chosen text of a list (null when nothing is
// chosen), the instrument's table as an ID (null for none).
void Value(JsonWriter& json, Variable& variable);

void InstrumentValue(JsonWriter& json, I_Instrument& instrument, Variable& variable) {
  // A sample instrument's sample is named by the instrument, which keeps the name of a sample
  // that did not load.
  if (variable.GetID() == SIP_SAMPLE && instrument.GetType() == IT_SAMPLE) {
    const char* name = InstrumentBank::ParameterText(instrument, variable);
    if (name == nullptr || name[0] == '\0') {
      json.Null();
    } else {
      json.String(name);
    }
    return;
  }
  Value(json, variable);
}

void Value(JsonWriter& json, Variable& variable) {
  switch (variable.GetType()) {
  case Variable::INT:
    // Told apart by name, as its type is INT like any plain number. -1 becomes null and 10 becomes
    // "0A", where another INT would give 10.
    if (std::string(variable.GetName()) == "table") {
      const int table = variable.GetInt();
      if (table < 0) {
        json.Null();
      } else {
        Id(json, table);
      }
    } else {
      json.Int(variable.GetInt());
    }
    break;
  case Variable::FLOAT:
    json.Double(variable.GetFloat());
    break;
  case Variable::BOOL:
    json.Bool(variable.GetBool());
    break;
  // The braces are needed: without them the later cases would jump past the initialised index and
  // list, which C++ rejects.
  case Variable::CHAR_LIST: {
    const int index = variable.GetInt();
    const char* const* list = variable.GetListPointer();
    // An index outside the list or a null entry gives null, so the array is not read out of range.
    if (list == nullptr || index < 0 || index >= variable.GetListSize() || list[index] == nullptr) {
      json.Null();
    } else {
      json.String(list[index]);
    }
    break;
  }
  case Variable::STRING:
  default:
    json.String(variable.GetString());
    break;
  }
}

// Writes three sibling keys: the pool's entries, the files that failed to load, and the sound font
// banks. index is the position in the pool, which presets and plain samples share.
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
      // A preset closes its object here and skips the keys below, so a reader must tell the two
      // kinds apart by bankFile or frames.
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
    // An empty slot is skipped, but i still counts, so the IDs stay those of the bank.
    if (instrument->IsEmpty()) {
      continue;
    }
    json.BeginObject();
    json.Key("id");
    Id(json, i);
    json.Key("type");
    // Anything that isn't a sample instrument is labelled Midi, so a new instrument type needs a
    // change here.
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
    // The keys are the variables' own names, in list order, so renaming a variable changes the
    // report.
    for (auto* node = instrument->Head(); node != nullptr; node = node->next) {
      json.Key(node->item->GetName());
      InstrumentValue(json, *instrument, *node->item);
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
      // Cells lie row by row: row 2, channel 3 is at 2 * SONG_CHANNEL_COUNT + 3. empty stays true
      // only if the whole row is blank.
      empty = empty && song.data[row * SONG_CHANNEL_COUNT + c] == EMPTY_VALUE;
    }
    if (empty) {
      continue;
    }
    json.BeginObject();
    json.Key("row");
    json.Int(row);
    json.Key("chains");
    json.BeginArray();
    // A kept row writes every channel, nulls included, because the position in the array is the
    // channel number.
    for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
      IdOrNull(json, song.data[row * SONG_CHANNEL_COUNT + c]);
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
    Id(json, c);
    json.Key("rows");
    json.BeginArray();
    for (int r = 0; r < STEPS_PER_BLOCK; r++) {
      int i = c * STEPS_PER_BLOCK + r;
      // A row with a transpose but no phrase is kept, with phrase null; only a fully blank row is
      // dropped.
      if (chains.data[i] == EMPTY_VALUE && chains.transpose[i] == 0) {
        continue;
      }
      json.BeginObject();
      json.Key("row");
      json.Int(r);
      json.Key("phrase");
      IdOrNull(json, chains.data[i]);
      // Semitones: the byte counts down from 0xFF as -1.
      json.Key("transpose");
      // The cast to a signed byte gives the direction: 0x0C is 12 and 0xF4 is -12.
      json.Int(static_cast<int8_t>(chains.transpose[i]));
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
    Id(json, p);
    json.Key("steps");
    json.BeginArray();
    for (int s = 0; s < STEPS_PER_BLOCK; s++) {
      int i = p * STEPS_PER_BLOCK + s;
      // A step is dropped only when all six fields are blank. A parameter left without its command
      // is enough to keep it.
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
        json.Null();
      } else {
        json.Int(phrases.note[i]);
      }
      json.Key("instrument");
      IdOrNull(json, phrases.instr[i]);
      json.Key("commands");
      json.BeginArray();
      // Both commands are written even when empty, so the first entry is cmd1 and the second cmd2.
      Command(json, phrases.cmd1[i], phrases.param1[i]);
      Command(json, phrases.cmd2[i], phrases.param2[i]);
      json.EndArray();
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
    Id(json, t);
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
      // As with phrases, the position tells the column: an empty cmd1 leaves a null command before
      // cmd2.
      Command(json, table.cmd1[r], table.param1[r]);
      Command(json, table.cmd2[r], table.param2[r]);
      Command(json, table.cmd3[r], table.param3[r]);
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
    // A groove of 6, 6 and then end marks to the last step counts as standard and is left out. One
    // starting 6, 6, 8 or 6, 5 is written.
    bool standard = steps[0] == 6 && steps[1] == 6;
    for (int s = 2; s < GROOVE_STEPS; s++) {
      standard = standard && steps[s] == GROOVE_END;
    }
    if (standard) {
      continue;
    }
    json.BeginObject();
    json.Key("id");
    Id(json, g);
    json.Key("steps");
    json.BeginArray();
    // The array has GROOVE_STEPS entries in full, with null for each end mark, so its length
    // doesn't tell the groove's length.
    for (int s = 0; s < GROOVE_STEPS; s++) {
      if (steps[s] == GROOVE_END) {
        json.Null();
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
  // A folder without a save file opens as a new project with its default samples.
  json.Key("newProject");
  json.Bool(!hadSaveFile);
  json.Key("version");
  json.Int(project.GetRestoredVersion());
  json.Key("tableRatio");
  json.Int(SyncMaster::GetInstance()->GetTableRatio());
  json.Key("tempo");
  // The project must hold the tempo, transpose and MIDI device variables, since the results of
  // FindVariable are dereferenced directly.
  json.Int(project.FindVariable(VAR_TEMPO)->GetInt());
  json.Key("master");
  json.Int(project.GetMasterVolume());
  json.Key("transpose");
  json.Int(project.FindVariable(VAR_TRANSPOSE)->GetInt());
  json.Key("wrap");
  json.Bool(project.GetWrap());
  json.Key("midi");
  Value(json, *project.FindVariable(VAR_MIDIDEVICE));
  Samples(json);
  Instruments(json, *project.GetInstrumentBank());
  SongRows(json, *project.GetSong());
  Chains(json, *project.GetSong()->chain);
  Phrases(json, *project.GetSong()->phrase);
  Tables(json);
  Grooves(json);
  // Closing the root also adds the final newline, so it must come before the text is taken.
  json.EndObject();
  // Text returns a reference into the local writer; returning by value copies the string before
  // json is destroyed.
  return json.Text();
}

} // namespace ProjectReport
