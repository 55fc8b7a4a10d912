#include "DemoSong.h"

#include "Model/Instruments/InstrumentBank.h"
#include "Model/Instruments/InstrumentVariables.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/Project.h"
#include "Model/Project/ProjectLoader.h"
#include "Model/Samples/SoundSource.h"
#include "Model/Song/Song.h"
#include "Model/Tables/Groove.h"
#include "Model/Tables/TableHolder.h"
#include "Synth.h"
#include "System/FileSystem/Path.h"

#include <sys/stat.h>
#include <vector>

namespace DemoSong {

namespace {

// Sample files, named so that the pool's name order gives instrument i sample i.
enum Instrument {
  KICK = 0x00,
  SNARE = 0x01,
  CLAP = 0x02,
  HAT = 0x03,
  OPENHAT = 0x04,
  BREAK = 0x05,
  BASS = 0x06,
  PADMINOR = 0x07,
  PADMAJOR = 0x08,
  LEAD = 0x09,
  BELL = 0x0A,
  PLUCK = 0x0B,
  // Further instruments on the same samples.
  SWEEPBASS = 0x10,
  ARPLEAD = 0x11,
};

constexpr int kTempo = 125;

// A phrase under construction: sixteen steps of note, instrument and two commands.
class PhraseWriter {
public:
  PhraseWriter(Song& song) : store_(*song.phrase), index_(store_.GetNext()) {}
  int Index() const { return index_; }
  PhraseWriter& Note(int step, int note, int instrument = -1) {
    store_.note[index_ * 16 + step] = static_cast<unsigned char>(note);
    if (instrument >= 0) {
      store_.instr[index_ * 16 + step] = static_cast<unsigned char>(instrument);
    }
    return *this;
  }
  PhraseWriter& Cmd(int step, const char (&code)[5], unsigned short param, int column = 1) {
    if (column == 1) {
      store_.cmd1[index_ * 16 + step] = FourCC(code);
      store_.param1[index_ * 16 + step] = param;
    } else {
      store_.cmd2[index_ * 16 + step] = FourCC(code);
      store_.param2[index_ * 16 + step] = param;
    }
    return *this;
  }

private:
  PhraseStore& store_;
  int index_;
};

// A chain: phrases with their transpositions.
int Chain(Song& song, const std::vector<std::pair<int, int>>& rows) {
  ChainStore& chains = *song.chain;
  int index = chains.GetNext();
  for (size_t i = 0; i < rows.size(); i++) {
    chains.data[index * 16 + i] = static_cast<unsigned char>(rows[i].first);
    chains.transpose[index * 16 + i] = static_cast<unsigned char>(rows[i].second & 0xFF);
  }
  return index;
}

int Repeat(Song& song, int phrase, int times, int transpose = 0) {
  std::vector<std::pair<int, int>> rows(times, {phrase, transpose});
  return Chain(song, rows);
}

void Set(I_Instrument* instrument, uint32_t id, int value) {
  Variable* variable = instrument->FindVariable(id);
  if (variable != nullptr) {
    variable->SetInt(value, true);
  }
}

int Frames(I_Instrument* instrument) {
  SoundSource* source = static_cast<SampleInstrument*>(instrument)->GetSource();
  return source != nullptr ? source->GetSize(-1) : 0;
}

void SetUpInstruments(InstrumentBank& bank) {
  auto at = [&](int i) { return bank.GetInstrument(i); };

  Set(at(KICK), SIP_VOLUME, 0xB0);
  Set(at(KICK), SIP_CRUSHVOL, 0xC0);

  Set(at(SNARE), SIP_VOLUME, 0x80);
  Set(at(SNARE), SIP_PAN, 0x72);
  Set(at(CLAP), SIP_VOLUME, 0x80);
  Set(at(CLAP), SIP_PAN, 0x8A);

  Set(at(HAT), SIP_VOLUME, 0x68);
  Set(at(HAT), SIP_PAN, 0x58);
  Set(at(HAT), SIP_TABLE, 1);
  Set(at(OPENHAT), SIP_VOLUME, 0x50);
  Set(at(OPENHAT), SIP_PAN, 0xA0);

  // The break is cut into sixteen slices, one per step, played by the note's number.
  Set(at(BREAK), SIP_LOOPMODE, LM_SLICER);
  Set(at(BREAK), SIP_SLICES, 16);
  Set(at(BREAK), SIP_VOLUME, 0x5C);
  Set(at(BREAK), SIP_CRUSH, 11);
  Set(at(BREAK), SIP_CRUSHVOL, 0xE0);
  Set(at(BREAK), SIP_FILTCUTOFF, 0xD0);

  // One saw cycle as an oscillator, through the resonant filter, plucked by table 0.
  Set(at(BASS), SIP_LOOPMODE, LM_OSC);
  Set(at(BASS), SIP_VOLUME, 0x78);
  Set(at(BASS), SIP_FILTCUTOFF, 0x60);
  Set(at(BASS), SIP_FILTRESO, 0x90);
  Set(at(BASS), SIP_FILTMODE, FM_BASSY);
  Set(at(BASS), SIP_CRUSHVOL, 0xE0);
  Set(at(BASS), SIP_TABLE, 0);

  // The same cycle, darker, opened slowly by the phrase's own filter slides.
  bank.GetInstrument(SWEEPBASS)->FindVariable(SIP_SAMPLE)->SetInt(BASS, true);
  Set(at(SWEEPBASS), SIP_LOOPMODE, LM_OSC);
  Set(at(SWEEPBASS), SIP_VOLUME, 0x68);
  Set(at(SWEEPBASS), SIP_FILTCUTOFF, 0x18);
  Set(at(SWEEPBASS), SIP_FILTRESO, 0xA8);

  // The chord pads loop back and forth over their steady part.
  for (int pad : {PADMINOR, PADMAJOR}) {
    int frames = Frames(at(pad));
    Set(at(pad), SIP_LOOPMODE, LM_PINGPONG);
    Set(at(pad), SIP_LOOPSTART, DemoSynth::kRate / 2);
    Set(at(pad), SIP_END, frames - 1);
    Set(at(pad), SIP_VOLUME, 0x70);
    Set(at(pad), SIP_FILTCUTOFF, 0xB0);
    Set(at(pad), SIP_FILTRESO, 0x30);
    Set(at(pad), SIP_PAN, 0x90);
  }

  // The lead's loop spans whole cycles of its 84-frame square; 84 frames at 22050 Hz is a
  // little sharp of middle C, which the fine tune takes back.
  for (int lead : {LEAD, ARPLEAD}) {
    if (lead == ARPLEAD) {
      bank.GetInstrument(ARPLEAD)->FindVariable(SIP_SAMPLE)->SetInt(LEAD, true);
    }
    Set(at(lead), SIP_LOOPMODE, LM_LOOP);
    Set(at(lead), SIP_LOOPSTART, 84 * 14);
    Set(at(lead), SIP_END, 84 * 64);
    Set(at(lead), SIP_FINETUNE, 0x78);
    Set(at(lead), SIP_FILTCUTOFF, 0xA0);
    Set(at(lead), SIP_FILTRESO, 0x40);
    Set(at(lead), SIP_PAN, 0x68);
  }
  Set(at(LEAD), SIP_VOLUME, 0x58);
  Set(at(ARPLEAD), SIP_VOLUME, 0x48);
  Set(at(ARPLEAD), SIP_CRUSH, 8);
  Set(at(ARPLEAD), SIP_CRUSHVOL, 0x90);
  Set(at(ARPLEAD), SIP_PAN, 0x96);

  // Bells and plucks ring through the feedback line.
  Set(at(BELL), SIP_VOLUME, 0x50);
  Set(at(BELL), SIP_FBMIX, 0x70);
  Set(at(BELL), SIP_FBTUNE, 0xE0);
  Set(at(BELL), SIP_PAN, 0xA8);
  Set(at(PLUCK), SIP_VOLUME, 0x60);
  Set(at(PLUCK), SIP_FBMIX, 0x58);
  Set(at(PLUCK), SIP_FBTUNE, 0x60);
  Set(at(PLUCK), SIP_PAN, 0x50);
  Set(at(PLUCK), SIP_DOWNSMPL, 1);
}

void SetUpTables() {
  TableHolder& tables = *TableHolder::GetInstance();
  // Table 0: the bass pluck. Each note opens the filter, then it closes again and stays.
  tables.SetUsed(0);
  Table& pluck = tables.GetTableData(0);
  pluck.cmd1[0] = FourCC("FLTR");
  pluck.param1[0] = 0xB8A0;
  pluck.cmd1[1] = FourCC("FCUT");
  pluck.param1[1] = 0x0630;
  pluck.cmd1[2] = FourCC("HOP ");
  pluck.param1[2] = 0x0002;
  pluck.cmd2[0] = FourCC("VOLM");
  pluck.param2[0] = 0x0078;
  pluck.cmd2[1] = FourCC("VOLM");
  pluck.param2[1] = 0x0858;
  pluck.cmd2[2] = FourCC("HOP ");
  pluck.param2[2] = 0x0002;

  // Table 1: the hats move across the stereo field.
  tables.SetUsed(1);
  Table& hats = tables.GetTableData(1);
  hats.cmd1[0] = FourCC("PAN ");
  hats.param1[0] = 0x0A90;
  hats.cmd1[1] = FourCC("HOP ");
  hats.param1[1] = 0x0001;
}

void SetUpGrooves() {
  Groove& groove = *Groove::GetInstance();
  // Groove 1: a gentle swing of the sixteenths.
  unsigned char* swing = groove.GetGroove(1);
  swing[0] = 7;
  swing[1] = 5;
  swing[2] = GROOVE_END;
  // Groove 2: the breakdown's heavier shuffle.
  unsigned char* shuffle = groove.GetGroove(2);
  shuffle[0] = 8;
  shuffle[1] = 4;
  shuffle[2] = GROOVE_END;
}

// Notes, with middle C at 60.
enum Note {
  A1 = 33, E2 = 40, G2 = 43, A2 = 45, C3 = 48, D3 = 50, E3 = 52, F3 = 53, G3 = 55, A3 = 57,
  B3 = 59, C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69, B4 = 71, C5 = 72, D5 = 74,
  E5 = 76, F5 = 77, G5 = 79, A5 = 81
};

struct Chains {
  int rest, stop;
  int kickIntro, kick, kickFill, kickEnd;
  int snare, snareFill, snareEnd;
  int hatsIntro, hats, hatsOpen;
  int breakStraight, breakChop, breakDown;
  int bassIntro, bass, bassB, bassEnd;
  int pad, padB, padDown;
  int lead, leadVariation, arp, arpB;
  int bellIntro, bellDown, pluck;
};

void BuildSong(Song& song, Chains& c) {
  // Silence: an empty phrase, and one that cuts a ringing note at once.
  PhraseWriter rest(song);
  PhraseWriter stop(song);
  stop.Cmd(0, "KILL", 0x0000);
  c.rest = Repeat(song, rest.Index(), 4);
  c.stop = Chain(song, {{stop.Index(), 0}, {rest.Index(), 0}, {rest.Index(), 0}, {rest.Index(), 0}});

  // Kick: four to the floor.
  PhraseWriter kickGroove(song);
  PhraseWriter kick(song);
  PhraseWriter kickFill(song);
  for (int s : {0, 4, 8, 12}) {
    kickGroove.Note(s, C4, KICK);
    kick.Note(s, C4, KICK);
    kickFill.Note(s, C4, KICK);
  }
  kickFill.Note(10, C4, KICK).Note(14, A3, KICK).Note(15, F3, KICK);
  PhraseWriter kickLast(song);
  kickLast.Note(0, C4, KICK).Note(4, C4, KICK).Note(8, C4, KICK).Note(12, A3, KICK);
  c.kickIntro = Chain(song, {{kickGroove.Index(), 0}, {kick.Index(), 0}, {kick.Index(), 0},
                             {kickFill.Index(), 0}});
  c.kick = Chain(song, {{kick.Index(), 0}, {kick.Index(), 0}, {kick.Index(), 0},
                        {kickFill.Index(), 0}});
  c.kickFill = Repeat(song, kickFill.Index(), 4);
  c.kickEnd = Chain(song, {{kick.Index(), 0}, {kick.Index(), 0}, {kick.Index(), 0},
                           {kickLast.Index(), 0}});

  // Snare and clap on the backbeat, a retriggered roll at the end of a section.
  PhraseWriter snare(song);
  snare.Note(4, C4, SNARE).Note(12, C4, CLAP).Note(15, G3, SNARE);
  PhraseWriter roll(song);
  roll.Note(4, C4, SNARE).Note(12, C4, CLAP);
  roll.Note(13, C4, SNARE).Cmd(13, "RTRG", 0x0002);
  roll.Note(14, D4, SNARE).Cmd(14, "RTRG", 0x0001);
  // The retriggered roll would buzz on until the next note: it ends with its step.
  roll.Note(15, E4, SNARE).Cmd(15, "RTRG", 0x0001).Cmd(15, "KILL", 0x0004, 2);
  PhraseWriter snareLast(song);
  snareLast.Note(4, C4, SNARE).Note(12, C4, CLAP).Cmd(12, "KILL", 0x0030);
  c.snare = Chain(song, {{snare.Index(), 0}, {snare.Index(), 0}, {snare.Index(), 0},
                         {roll.Index(), 0}});
  c.snareFill = Chain(song, {{snare.Index(), 0}, {roll.Index(), 0}, {snare.Index(), 0},
                             {roll.Index(), 0}});
  c.snareEnd = Chain(song, {{snare.Index(), 0}, {snare.Index(), 0}, {snare.Index(), 0},
                            {snareLast.Index(), 0}});

  // Hats on every sixteenth, the open hat on the last off-beat.
  PhraseWriter hatsSoft(song);
  PhraseWriter hats(song);
  PhraseWriter hatsOpen(song);
  for (int s = 0; s < 16; s += 2) {
    hatsSoft.Note(s, C4, HAT);
  }
  for (int s = 0; s < 16; s++) {
    hats.Note(s, s % 4 == 2 ? D4 : C4, HAT);
    hatsOpen.Note(s, C4, HAT);
  }
  hatsOpen.Note(14, C4, OPENHAT);
  // Every hat phrase puts all channels on the swing groove.
  for (PhraseWriter* phrase : {&hatsSoft, &hats, &hatsOpen}) {
    phrase->Cmd(0, "GROV", 0x0101, 2);
  }
  c.hatsIntro = Repeat(song, hatsSoft.Index(), 4);
  c.hats = Chain(song, {{hats.Index(), 0}, {hats.Index(), 0}, {hats.Index(), 0},
                        {hatsOpen.Index(), 0}});
  c.hatsOpen = Repeat(song, hatsOpen.Index(), 4);

  // The break: slices in order, then rearranged.
  PhraseWriter straight(song);
  for (int s = 0; s < 16; s++) {
    straight.Note(s, s, BREAK);
  }
  PhraseWriter chop(song);
  const int order[16] = {0, 1, 2, 3, 4, 5, 2, 3, 8, 9, 8, 9, 12, 13, 14, 12};
  for (int s = 0; s < 16; s++) {
    chop.Note(s, order[s], BREAK);
  }
  PhraseWriter stutter(song);
  const int stutterOrder[16] = {0, 0, 2, 0, 4, 4, 6, 7, 0, 1, 0, 1, 4, 5, 4, 15};
  for (int s = 0; s < 16; s++) {
    stutter.Note(s, stutterOrder[s], BREAK);
  }
  stutter.Cmd(8, "PLOF", 0x0001);
  c.breakStraight = Chain(song, {{rest.Index(), 0}, {rest.Index(), 0}, {straight.Index(), 0},
                                 {straight.Index(), 0}});
  c.breakChop = Chain(song, {{straight.Index(), 0}, {chop.Index(), 0}, {straight.Index(), 0},
                             {stutter.Index(), 0}});
  c.breakDown = Chain(song, {{chop.Index(), 0}, {stutter.Index(), 0}, {chop.Index(), 0},
                             {stutter.Index(), 0}});

  // Bass: one phrase on A, moved by the chain's transpositions through Am, F, C and G.
  PhraseWriter bass(song);
  bass.Note(0, A1, BASS).Note(3, A2).Note(4, A1).Note(6, A1).Note(8, A1).Note(10, A2);
  bass.Note(11, A1).Note(12, A1).Note(14, E2);
  PhraseWriter sweep(song);
  sweep.Note(0, A1, SWEEPBASS).Cmd(0, "FCUT", 0x3A90);
  sweep.Note(4, A1).Note(8, A2).Note(12, A1).Note(14, A2);
  const int progression[4] = {0, -4, 3, -2};
  std::vector<std::pair<int, int>> bassRows, sweepRows, bassRowsB;
  for (int t : progression) {
    bassRows.push_back({bass.Index(), t});
    sweepRows.push_back({sweep.Index(), t});
    bassRowsB.push_back({bass.Index(), t + 3});
  }
  c.bassIntro = Chain(song, sweepRows);
  c.bass = Chain(song, bassRows);
  c.bassB = Chain(song, bassRowsB);
  PhraseWriter bassLast(song);
  bassLast.Note(0, A1, BASS).Note(3, A2).Note(4, A1).Note(8, A1).Cmd(12, "KILL", 0x0000);
  bassRows.back() = {bassLast.Index(), 0};
  c.bassEnd = Chain(song, bassRows);

  // Pads: a minor chord and three major ones, each held for a bar.
  PhraseWriter am(song), f(song), cMajor(song), g(song);
  am.Note(0, A3, PADMINOR);
  f.Note(0, F3, PADMAJOR);
  cMajor.Note(0, C4, PADMAJOR);
  g.Note(0, G3, PADMAJOR);
  PhraseWriter amSweep(song);
  amSweep.Note(0, A3, PADMINOR).Cmd(0, "FCUT", 0x2030).Cmd(8, "FCUT", 0x30F0);
  // The breakdown shuffles harder.
  amSweep.Cmd(0, "GROV", 0x0102, 2);
  PhraseWriter fSweep(song);
  fSweep.Note(0, F3, PADMAJOR).Cmd(0, "FCUT", 0x3060).Cmd(0, "FRES", 0x2090, 2);
  c.pad = Chain(song, {{am.Index(), 0}, {f.Index(), 0}, {cMajor.Index(), 0}, {g.Index(), 0}});
  c.padB = Chain(song, {{am.Index(), 3}, {f.Index(), 3}, {cMajor.Index(), 3}, {g.Index(), 3}});
  c.padDown = Chain(song, {{amSweep.Index(), 0}, {fSweep.Index(), 0}, {cMajor.Index(), 0},
                           {g.Index(), 0}});

  // Lead: a melody over the four chords, staccato notes cut by KILL, one glide.
  PhraseWriter l1(song), l2(song), l3(song), l4(song);
  l1.Note(0, E5, LEAD).Cmd(0, "KILL", 0x0010).Note(3, D5).Cmd(3, "KILL", 0x0004);
  l1.Note(4, C5).Note(6, A4).Note(10, C5).Cmd(10, "KILL", 0x0008).Note(12, D5).Note(14, E5);
  l2.Note(0, F5, LEAD).Note(3, E5).Cmd(3, "KILL", 0x0004).Note(4, C5).Note(8, A4);
  l2.Note(12, C5).Cmd(12, "KILL", 0x0008).Note(14, D5);
  l3.Note(0, E5, LEAD).Cmd(0, "LEGA", 0x1000).Note(2, G5).Note(4, E5).Note(6, D5);
  l3.Note(8, C5).Note(12, G4).Note(14, A4).Cmd(14, "KILL", 0x0008);
  l4.Note(0, B4, LEAD).Note(2, D5).Note(4, G5).Cmd(4, "PFIN", 0x1020).Note(8, D5);
  l4.Note(10, B4).Note(12, G4).Cmd(12, "KILL", 0x0014);
  PhraseWriter l1b(song);
  l1b.Note(0, A5, LEAD).Cmd(0, "LEGA", 0x0800).Note(4, G5).Note(6, E5).Note(8, D5);
  l1b.Note(10, E5).Cmd(10, "KILL", 0x0006).Note(12, C5).Note(14, D5);
  c.lead = Chain(song, {{l1.Index(), 0}, {l2.Index(), 0}, {l3.Index(), 0}, {l4.Index(), 0}});
  c.leadVariation = Chain(song, {{l1b.Index(), 0}, {l2.Index(), 0}, {l3.Index(), 0},
                                 {l4.Index(), 0}});

  // Arpeggios through the chords, on the crushed copy of the lead.
  PhraseWriter arpMinor(song), arpMajor(song);
  for (int s : {0, 4, 8, 12}) {
    arpMinor.Note(s, s == 8 ? A4 : A3, ARPLEAD).Cmd(s, "ARPG", 0x37C0);
    arpMajor.Note(s, s == 8 ? A4 : A3, ARPLEAD).Cmd(s, "ARPG", 0x47C0);
  }
  c.arp = Chain(song, {{arpMinor.Index(), 0}, {arpMajor.Index(), -4}, {arpMajor.Index(), 3},
                       {arpMajor.Index(), -2}});
  c.arpB = Chain(song, {{arpMinor.Index(), 3}, {arpMajor.Index(), -1}, {arpMajor.Index(), 6},
                        {arpMajor.Index(), 1}});

  // Bells answer the chords; plucks ring through the feedback line in the breakdown.
  PhraseWriter bell1(song), bell2(song);
  bell1.Note(0, E4, BELL).Note(6, A4).Note(10, C5);
  bell2.Note(0, C5, BELL).Note(8, B4).Note(12, G4);
  c.bellIntro = Chain(song, {{bell1.Index(), 0}, {rest.Index(), 0}, {bell2.Index(), 0},
                             {rest.Index(), 0}});
  PhraseWriter bellDown(song);
  bellDown.Note(0, A4, BELL).Note(3, C5).Note(6, E5).Note(10, D5).Cmd(10, "FBTN", 0x2040);
  c.bellDown = Chain(song, {{bellDown.Index(), 0}, {bellDown.Index(), -4},
                            {bellDown.Index(), 3}, {bellDown.Index(), -2}});
  PhraseWriter pluck(song);
  pluck.Note(0, A3, PLUCK).Note(2, E4).Note(3, A4).Note(6, C5).Note(8, B4).Note(10, E4);
  pluck.Note(11, G4).Note(14, A4);
  c.pluck = Chain(song, {{pluck.Index(), 0}, {pluck.Index(), -4}, {pluck.Index(), 3},
                         {pluck.Index(), -2}});
}

// The arrangement, one row of chains per section of four bars, one column per channel.
void Arrange(Song& song, const Chains& c) {
  const int rows[][8] = {
      // kick, snare, hats, bass, pad, lead, break, bells
      {c.rest, c.rest, c.hatsIntro, c.rest, c.pad, c.rest, c.rest, c.bellIntro},
      {c.kickIntro, c.rest, c.hatsIntro, c.bassIntro, c.pad, c.rest, c.breakStraight, c.bellIntro},
      {c.kick, c.snare, c.hats, c.bass, c.pad, c.lead, c.rest, c.rest},
      {c.kick, c.snare, c.hats, c.bass, c.pad, c.leadVariation, c.breakChop, c.rest},
      {c.kick, c.snare, c.hatsOpen, c.bassB, c.padB, c.arpB, c.breakChop, c.rest},
      {c.kickFill, c.snareFill, c.hatsOpen, c.bass, c.pad, c.arp, c.breakChop, c.pluck},
      {c.stop, c.stop, c.stop, c.stop, c.padDown, c.stop, c.breakDown, c.bellDown},
      {c.kickEnd, c.snareEnd, c.hats, c.bassEnd, c.pad, c.lead, c.breakChop, c.pluck},
  };
  for (int r = 0; r < 8; r++) {
    for (int channel = 0; channel < 8; channel++) {
      song.data[r * 8 + channel] = static_cast<unsigned char>(rows[r][channel]);
    }
  }
}

} // namespace

Result Make(const std::string& folder) {
  std::string samples = folder + "/samples";
  mkdir(samples.c_str(), 0755);
  struct SampleFile {
    const char* name;
    DemoSynth::Samples (*make)();
  };
  const SampleFile files[] = {
      {"00_kick.wav", DemoSynth::Kick},       {"01_snare.wav", DemoSynth::Snare},
      {"02_clap.wav", DemoSynth::Clap},       {"03_hat.wav", DemoSynth::ClosedHat},
      {"04_openhat.wav", DemoSynth::OpenHat}, {"05_break.wav", [] { return DemoSynth::Break(kTempo); }},
      {"06_saw.wav", DemoSynth::SawCycle},    {"07_padminor.wav", DemoSynth::PadMinor},
      {"08_padmajor.wav", DemoSynth::PadMajor}, {"09_lead.wav", DemoSynth::SquareLead},
      {"0a_bell.wav", DemoSynth::Bell},       {"0b_pluck.wav", DemoSynth::Pluck},
  };
  for (const SampleFile& file : files) {
    if (!DemoSynth::WriteWav(samples + "/" + file.name, file.make())) {
      return Result(std::string("Could not write ") + samples + "/" + file.name);
    }
  }
  // A fresh save file: load the folder without one, so every instrument takes its sample.
  std::remove((folder + "/mofusav.dat").c_str());
  ProjectLoader::Outcome outcome = ProjectLoader::Load(Path(folder));
  if (outcome.project == nullptr) {
    return Result(outcome.result, "Could not open " + folder);
  }
  Project& project = *outcome.project;
  project.FindVariable(VAR_TEMPO)->SetInt(kTempo, true);
  project.FindVariable(VAR_MASTERVOL)->SetInt(82, true);
  SetUpInstruments(*project.GetInstrumentBank());
  SetUpTables();
  SetUpGrooves();
  Chains chains;
  BuildSong(*project.GetSong(), chains);
  Arrange(*project.GetSong(), chains);
  Result saved = PersistencyService::GetInstance()->Save();
  ProjectLoader::Close(outcome.project);
  return saved;
}

} // namespace DemoSong
