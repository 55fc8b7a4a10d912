// The command vocabulary: codes, editing order and help texts.
#include "Player/CommandList.h"

#include "Foundation/FourCC.h"

namespace {

// The strings are literals, so the pointers GetHelp gives out stay valid for the whole run.
struct Entry {
  uint32_t code;
  const char* help[CommandList::kHelpLines];
};

// The order matters beyond editing: codes with the same first letter must stay next to each other,
// because a group is taken as everything from its first to its last entry. "----" must stay at
// index 0 and "ARPG" at 1, which PreviousCommand, PreviousCommandGroup and GetHelp count on.
const Entry kEntries[CommandList::kCount] = {
    {FourCC("----"), {"", "", ""}},
    {FourCC("ARPG"), {"ARPeGgio:abcd Cycle", "through relative pitches", "from original pitch"}},
    {FourCC("CRSH"), {"drive&CRuSH:aa-b", "drive aa", "crush -b"}},
    {FourCC("DLAY"), {"DeLAY:--bb", "delay bb tics", ""}},
    {FourCC("FBMX"), {"FeedBack MiX:aabb", "feedback mix to", "bb at speed aa"}},
    {FourCC("FBTN"), {"FeedBack TuNe:aabb", "feedback tune to", "bb at speed aa"}},
    {FourCC("FCUT"), {"FilterCUToff:aabb", "set cutoff to", "bb at speed aa"}},
    {FourCC("FLTR"), {"FiLTer&Resonance:aabb", "cutoff aa", "resonance bb"}},
    {FourCC("FRES"), {"FilterRESonance:aabb", "set resonance to", "bb at speed aa"}},
    {FourCC("GROV"), {"GROoVe:--bb", "trigger groove bb", ""}},
    {FourCC("HOP "), {"HOP:aabb", "hop to bb", "aa times"}},
    {FourCC("IRTG"), {"InstrumentReTriG:aabb", "retrig and transpose to", "bb at speed aa"}},
    {FourCC("KILL"), {"KILl:--bb", "stop playing note", "after bb ticks"}},
    {FourCC("LEGA"), {"LEGAto: slide from", "previous note to pitch", "bb at speed aa"}},
    {FourCC("LPOF"),
     {"LooP OFset: Shift both", "the loop start & loop ", "end values aaaa digits"}},
    {FourCC("MDCC"), {"MiDiCC:aabb", "CC message aa", "value bb"}},
    {FourCC("MDPG"), {"MiDi ProGram Change", "send program change bb", "to current channel"}},
    {FourCC("PAN "), {"PAN:aabb", "pan to value", "bb at speed aa"}},
    {FourCC("PFIN"), {"PitchFINetune:aabb", "fine tune to ", "bb at speed aa"}},
    {FourCC("PLOF"), {"PLay OFfset:aabb", "jump abs to aa or", "move rel bb chunks"}},
    {FourCC("PTCH"), {"PiTCH:aabb", "approach pitch", "bb at speed aa"}},
    {FourCC("RTRG"),
     {"ReTRiG:aabb retrigger loop", "from current position over", "bb ticks at speed aa"}},
    {FourCC("STOP"), {"STOP playing song", "immediately", ""}},
    {FourCC("TABL"), {"TABLe:--bb", "trigger table bb", ""}},
    {FourCC("TMPO"), {"TeMPO:--bb", "sets the tempo to hex", "value bb"}},
    {FourCC("VOLM"), {"VOLuMe:aabb", "approach volume", "bb at speed aa"}},
};

constexpr int kLast = CommandList::kCount - 1;

// Relies on FourCC placing the first character in the lowest byte.
char FirstLetter(uint32_t code) {
  return static_cast<char>(code & 0xFF);
}

// First and last entry of the group that starts with the letter, or false.
bool FindGroup(char letter, int& first, int& last) {
  // -1 marks a letter not found; last is then left untouched. For 'F' the scan ends with first 4
  // ("FBMX") and last 8 ("FRES").
  first = -1;
  for (int i = 0; i < CommandList::kCount; i++) {
    if (FirstLetter(kEntries[i].code) == letter) {
      if (first < 0) {
        first = i;
      }
      last = i;
    }
  }
  return first >= 0;
}

} // namespace

uint32_t CommandList::GetCode(int index) {
  return index >= 0 && index < kCount ? kEntries[index].code : FourCC("----");
}

int CommandList::IndexOf(uint32_t code) {
  for (int i = 0; i < kCount; i++) {
    if (kEntries[i].code == code) {
      return i;
    }
  }
  return -1;
}

uint32_t CommandList::NextCommand(uint32_t code) {
  const int index = IndexOf(code);
  // The list does not wrap: its last entry is returned as it is.
  if (index < 0 || index == kLast) {
    return code;
  }
  return kEntries[index + 1].code;
}

uint32_t CommandList::PreviousCommand(uint32_t code) {
  const int index = IndexOf(code);
  if (index < 2) { // outside the table, "----" and "ARPG"
    return code;
  }
  return kEntries[index - 1].code;
}

// From any 'F' code the group ends at 8, so the result is entry 9, "GROV". A code outside the
// table still jumps if its first letter has a group.
uint32_t CommandList::NextCommandGroup(uint32_t code) {
  int first = 0;
  int last = 0;
  if (!FindGroup(FirstLetter(code), first, last) || last == kLast) {
    return code;
  }
  return kEntries[last + 1].code;
}

// From "GROV" (9) the entry before is "FRES" (8), whose group starts at 4, so the result is "FBMX"
// and not "FRES". A group starting at 0 or 1 has nothing to go back to, which keeps "----" out of
// reach.
uint32_t CommandList::PreviousCommandGroup(uint32_t code) {
  int first = 0;
  int last = 0;
  // "----" is its own group, outside the search.
  if (!FindGroup(FirstLetter(code), first, last) || first <= 1) {
    return code;
  }
  int previousFirst = 0;
  int previousLast = 0;
  // The result needs no test, since the letter comes from the table itself.
  FindGroup(FirstLetter(kEntries[first - 1].code), previousFirst, previousLast);
  return kEntries[previousFirst].code;
}

const char* const* CommandList::GetHelp(uint32_t code) {
  const int index = IndexOf(code);
  // An unknown code borrows entry 0, whose lines are empty, so the caller never gets a null
  // pointer.
  return kEntries[index < 0 ? 0 : index].help;
}
