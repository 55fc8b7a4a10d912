/*
 * Builds in memory the three WAV files of the project folder and writes a fixed set of values
 * straight into a loaded model. Samples() has to be on disk before the load, because Fill() takes
 * instrument slots 0 to 2 for hat8, kick and pad. Fill() writes through the Project it is given
 * and also into the SyncMaster, TableHolder and Groove singletons, so part of its result lives
 * outside the project. No value depends on time or chance: changing one changes the saved bytes
 * and calls for a new golden file.
 */
#include "GoldenProject.h"

#include "Model/Instruments/MidiInstrument.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Project/Project.h"
#include "Model/Project/SyncMaster.h"
#include "Model/Tables/Groove.h"
#include "Model/Tables/TableHolder.h"
#include "ModelTestSupport.h"

namespace GoldenProject {

std::vector<std::pair<std::string, std::vector<unsigned char>>> Samples() {
  std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
  files.push_back({"kick.wav", ModelTest::SawWav(2000)});
  files.push_back({"pad.wav", ModelTest::SawWav(1500, 44100, 2)});
  ModelTest::WavSpec hat;
  hat.bits = 8;
  hat.rate = 22050;
  // 37 is odd, so the low byte runs through all 256 values before it repeats: i = 6 gives 222, i =
  // 7 gives 259 & 0xFF = 3.
  for (int i = 0; i < 800; i++) {
    hat.data.push_back(static_cast<unsigned char>((i * 37) & 0xFF));
  }
  files.push_back({"hat8.wav", ModelTest::BuildWav(hat)});
  return files;
}

namespace {

// The lookup result is used unchecked, so the id must be one this instrument has: SIP_ ids go to
// sample instruments, MIP_ ids to MIDI instruments.
void Set(I_Instrument* instrument, uint32_t id, int value) {
  instrument->FindVariable(id)->SetInt(value, true);
}

void SetPhraseStep(PhraseStore* phrases, int phrase, int step, int note, int instrument,
                   const char* cmd1, int param1, const char* cmd2, int param2) {
  // Phrases lie end to end, 16 steps each: phrase 0xFE, step 3 is index 254 * 16 + 3 = 4067.
  int i = phrase * 16 + step;
  phrases->note[i] = static_cast<unsigned char>(note);
  phrases->instr[i] = static_cast<unsigned char>(instrument);
  // Packs four characters with the first in the lowest byte: "VOLM" becomes 0x4D4C4F56. Shorter
  // names need their padding, as in "PAN ", since the terminating zero would otherwise become the
  // fourth byte and make another code.
  auto code = [](const char* text) {
    return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3])) << 24;
  };
  phrases->cmd1[i] = code(cmd1);
  phrases->param1[i] = static_cast<unsigned short>(param1);
  phrases->cmd2[i] = code(cmd2);
  phrases->param2[i] = static_cast<unsigned short>(param2);
}

} // namespace

void Fill(Project& project) {
  project.FindVariable(VAR_TEMPO)->SetInt(125, true);
  project.FindVariable(VAR_MASTERVOL)->SetInt(80, true);
  project.FindVariable(VAR_TRANSPOSE)->SetInt(-5, true);
  project.FindVariable(VAR_WRAP)->SetBool(true, true);
  SyncMaster::GetInstance()->SetTableRatio(2);

  Song* song = project.GetSong();
  // Each entry is row, column and chain. With eight cells to a row, {4, 3, 0x7F} lands at index 35
  // and {255, 2, 0x03} at 2042. The chains named here are the ones filled below.
  const unsigned char cells[][3] = {{0, 0, 0x00}, {0, 1, 0x01}, {0, 7, 0x10}, {1, 0, 0x00},
                                    {1, 1, 0x02}, {4, 3, 0x7F}, {255, 2, 0x03}};
  for (const auto& cell : cells) {
    song->data[cell[0] * 8 + cell[1]] = cell[2];
  }
  ChainStore* chains = song->chain;
  chains->data[0x00 * 16 + 0] = 0x00;
  chains->data[0x00 * 16 + 1] = 0x01;
  // 0xF4 is the two's complement byte of -12, the counterpart of the 0x0C in the next chain.
  chains->transpose[0x00 * 16 + 1] = 0xF4;
  chains->data[0x01 * 16 + 0] = 0x02;
  chains->transpose[0x01 * 16 + 0] = 0x0C;
  chains->data[0x02 * 16 + 15] = 0x03;
  chains->data[0x03 * 16 + 4] = 0xFE;
  chains->transpose[0x03 * 16 + 4] = 0x07;
  chains->data[0x10 * 16 + 0] = 0x04;
  chains->data[0x7F * 16 + 8] = 0x02;

  PhraseStore* phrases = song->phrase;
  // The phrases filled here are those the chains above refer to. Steps 0 and 15, note 0 and the
  // parameter 0xFFF0 put values at the ends of their ranges into the file.
  SetPhraseStep(phrases, 0x00, 0, 60, 0x00, "VOLM", 0x0480, "----", 0);
  SetPhraseStep(phrases, 0x00, 4, 62, 0xFF, "PTCH", 0x1002, "TABL", 0x0005);
  SetPhraseStep(phrases, 0x00, 8, 0xFF, 0xFF, "KILL", 0x0003, "FCUT", 0x20A0);
  SetPhraseStep(phrases, 0x01, 0, 48, 0x01, "ARPG", 0x0370, "PAN ", 0x10FE);
  SetPhraseStep(phrases, 0x01, 15, 119, 0x02, "----", 0, "GROV", 0x0001);
  SetPhraseStep(phrases, 0x02, 2, 36, 0x80, "MDCC", 0x0740, "MDPG", 0x0012);
  SetPhraseStep(phrases, 0x03, 6, 72, 0x85, "TABL", 0x007F, "HOP ", 0x0200);
  SetPhraseStep(phrases, 0x04, 0, 0, 0x8F, "CRSH", 0x8008, "LPOF", 0xFFF0);
  SetPhraseStep(phrases, 0xFE, 3, 84, 0x7E, "RTRG", 0x0104, "TMPO", 0x0096);

  TableHolder* tables = TableHolder::GetInstance();
  Table& five = tables->GetTableData(0x05);
  five.cmd1[0] = FourCC("VOLM");
  five.param1[0] = 0x0240;
  five.cmd2[1] = FourCC("PTCH");
  five.param2[1] = 0x010C;
  five.cmd3[15] = FourCC("HOP ");
  five.param3[15] = 0x0000;
  // Row 14 gets a parameter while its command is left as it was, so a parameter has to be saved on
  // its own account.
  five.param3[14] = 0x0101;
  // Writing through the reference does not mark the table, so each of the three tables is marked
  // by its own call.
  tables->SetUsed(0x05);
  Table& last = tables->GetTableData(0x7F);
  for (int r = 0; r < 16; r++) {
    last.cmd1[r] = FourCC("ARPG");
    // Repeats the row's hex digit four times: row 1 gives 0x1111 and row 15 gives 0xFFFF, which
    // still fits 16 bits.
    last.param1[r] = static_cast<unsigned short>(r * 0x1111);
  }
  tables->SetUsed(0x7F);
  tables->GetTableData(0x00).cmd2[7] = FourCC("FRES");
  tables->GetTableData(0x00).param2[7] = 0x0880;
  tables->SetUsed(0x00);

  Groove* groove = Groove::GetInstance();
  unsigned char* swing = groove->GetGroove(1);
  swing[0] = 8;
  swing[1] = 4;
  unsigned char* shuffle = groove->GetGroove(31);
  shuffle[0] = 3;
  shuffle[1] = 3;
  shuffle[2] = 6;
  shuffle[3] = 0xFF;
  // Entries 4 to 14 keep what they held; only the last one is changed behind the 0xFF.
  shuffle[15] = 1;

  InstrumentBank* bank = project.GetInstrumentBank();
  // Slots 0-2 hold the default samples (hat8, kick, pad in name order).
  I_Instrument* hat = bank->GetInstrument(0);
  Set(hat, SIP_VOLUME, 0xC0);
  hat->FindVariable(SIP_INTERPOLATION)->SetString("none", true);
  Set(hat, SIP_CRUSH, 6);
  Set(hat, SIP_CRUSHVOL, 0x90);
  Set(hat, SIP_DOWNSMPL, 2);
  Set(hat, SIP_PAN, 0x20);
  hat->FindVariable(SIP_LOOPMODE)->SetString("ping pong", true);
  Set(hat, SIP_LOOPSTART, 100);
  Set(hat, SIP_END, 700);
  Set(hat, SIP_TABLE, 5);
  hat->FindVariable(SIP_TABLEAUTO)->SetBool(true, true);

  I_Instrument* kick = bank->GetInstrument(1);
  Set(kick, SIP_ROOTNOTE, 48);
  Set(kick, SIP_FINETUNE, 0x90);
  Set(kick, SIP_FILTCUTOFF, 0x60);
  Set(kick, SIP_FILTRESO, 0xA0);
  Set(kick, SIP_FILTMIX, 0x40);
  kick->FindVariable(SIP_FILTMODE)->SetString("scream", true);
  Set(kick, SIP_ATTENUATE, 0x80);
  // The start lies behind the end, so the pair has to be saved as it stands, without being put in
  // order.
  Set(kick, SIP_START, 1999);
  Set(kick, SIP_END, 10);
  Set(kick, SIP_FBTUNE, 0x20);
  Set(kick, SIP_FBMIX, 0x70);

  I_Instrument* pad = bank->GetInstrument(2);
  pad->FindVariable(SIP_LOOPMODE)->SetString("slicer", true);
  Set(pad, SIP_SLICES, 8);
  pad->FindVariable(SIP_FILTMODE)->SetString("bassy", true);

  // A clone, an oscillator in the last sample slot, MIDI instruments with their settings and
  // a clone of one in a sample slot.
  bank->Clone(1);
  // The cast is unchecked and relies on slot 0x7F holding a sample instrument. Sample 2 is the
  // pad.
  static_cast<SampleInstrument*>(bank->GetInstrument(0x7F))->SetSample(2);
  bank->GetInstrument(0x7F)->FindVariable(SIP_LOOPMODE)->SetString("oscillator", true);
  Set(bank->GetInstrument(0x80), MIP_CHANNEL, 9);
  Set(bank->GetInstrument(0x80), MIP_NOTELENGTH, 12);
  Set(bank->GetInstrument(0x80), MIP_VOLUME, 100);
  Set(bank->GetInstrument(0x85), MIP_TABLE, 0x7F);
  bank->GetInstrument(0x85)->FindVariable(MIP_TABLEAUTO)->SetBool(true, true);
  Set(bank->GetInstrument(0x87), MIP_VOLUME, 0);
  // Cloned only after channel, note length and volume of 0x80 are set, so the source already has
  // its settings.
  bank->Clone(0x80);
}

} // namespace GoldenProject
