/*
 * Keeps a name as a fixed row of cells padded with blanks, edited in place by the keys or
 * overwritten as a whole by the generator. The cells, the cursor position, the focused item and
 * the last character used are the state that the key handling changes and DrawView reads; a change
 * is followed by SetDirty. OnFocus resets them. EndModal hands over just the answer, so the caller
 * fetches the text through GetName afterwards.
 */
#include "Views/NewProjectDialog.h"

#include <cstring>
#include <ctime>
#include <random>

// Both word lists need exactly kWordCount entries: with fewer, the rest would be null pointers,
// and GenerateName would build a string from one.
const char* const NewProjectDialog::kAdjectives[kWordCount] = {
    "Red",   "Swift",   "Spoopy", "Gentle",  "Fierce",    "Sparkling", "Magic",   "Curious",
    "Fast",  "Hyped",   "Rizzy",  "Radiant", "Soothing",  "Weird",     "Haunted", "Buzzy",
    "Wild",  "Joyful",  "Serene", "Wobbly",  "Lively",    "Dopey",     "Dynamic", "Graceful",
    "Cool",  "Playful", "Dorky",  "Singing", "Clever",    "Quirky",    "Dull",    "Fine",
    "Gold",  "Gray",    "Huge",   "Light",   "Chocolate", "Ripe",      "Sour",    "Tart",
    "Tough", "Brisk",   "Fresh",  "Grand",   "Lean",      "Lush",      "Mild",    "Pale",
    "Rich",  "Ripe",
};

const char* const NewProjectDialog::kNouns[kWordCount] = {
    "Jump",    "Explore", "Dance", "Whisper", "Roar",   "Run",    "Climb",  "Song",   "Sleep",
    "Laugh",   "Banana",  "Fly",   "Reader",  "Build",  "Create", "Hiker",  "Cook",   "Brows",
    "Cod",     "Dope",    "Glow",  "Gyatt",   "Dream",  "Play",   "Wire",   "Holla",  "Question",
    "Rizz",    "Plant",   "Craft", "Pecker",  "Roar",   "Purr",   "Surfer", "Drum",   "Kick",
    "Flip",    "Snap",    "Clap",  "Snap",    "Bite",   "Chew",   "Hunt",   "Singer", "Draw",
    "Sleeper", "Skier",   "Smile", "Yell",    "Zoomer",
};

namespace {

// Seeded with the time in seconds on the first name drawn in the program's run.
std::minstd_rand& Generator() {
  static std::minstd_rand generator(static_cast<unsigned>(std::time(nullptr)));
  return generator;
}

int Draw() {
  // The distribution includes both of its bounds, hence the last index and not the count.
  std::uniform_int_distribution<int> word(0, NewProjectDialog::kWordCount - 1);
  return word(Generator());
}

} // namespace

NewProjectDialog::NewProjectDialog(View& parent) : ModalView(parent) {
  std::memset(name_, ' ', kNameLength);
  name_[kNameLength] = '\0';
}

void NewProjectDialog::OnFocus() {
  item_ = ITEM_NAME;
  position_ = 0;
  // The terminator behind the cells was written by the constructor and is left untouched.
  std::memset(name_, ' ', kNameLength);
  lastCharacter_ = 'A';
}

std::string NewProjectDialog::GetName() const {
  std::string name(name_, kNameLength);
  size_t end = name.find_last_not_of(' ');
  // With nothing but blanks there is no last character to find, so everything is erased and the
  // result is just "mofu_".
  name.erase(end == std::string::npos ? 0 : end + 1);
  return "mofu_" + name;
}

void NewProjectDialog::GenerateName() {
  std::string name;
  // Pairs that do not fit are drawn again rather than cut: "Chocolate" and "Fly" make 12 and pass,
  // "Sparkling" and "Question" make 17 and do not.
  do {
    name = std::string(kAdjectives[Draw()]) + kNouns[Draw()];
  } while (name.size() > static_cast<size_t>(kNameLength));
  // Blanking first removes the tail of a longer earlier name.
  std::memset(name_, ' ', kNameLength);
  std::memcpy(name_, name.data(), name.size());
  position_ = static_cast<int>(name.size()) - 1;
  // The last character used is the name's last letter, so A on the blank after it goes on
  // with a letter.
  lastCharacter_ = name_[position_];
}

char NewProjectDialog::Step(char c, int direction) {
  int code = static_cast<unsigned char>(c);
  // A character from outside the range (none is ever put there) steps from its edge.
  if (code < kFirstCharacter || code > kLastCharacter) {
    code = direction > 0 ? kFirstCharacter - 1 : kLastCharacter + 1;
  }
  const int span = kLastCharacter - kFirstCharacter + 1;
  do {
    // Adding span before the second remainder keeps a step below the first character positive.
    // With a span of 95, up from '~' gives 95 % 95 = 0, the blank; down from the blank gives -1 +
    // 95 = 94, '~'.
    code = kFirstCharacter + ((code - kFirstCharacter + direction) % span + span) % span;
  } while (code == '/');
  return static_cast<char>(code);
}

void NewProjectDialog::DrawView() {
  SetWindow(20, 5);
  SetColor(COLOR_FOREGROUND);
  DrawString(1, 2, "mofu_", TextStyle{});
  for (int i = 0; i < kNameLength; i++) {
    const char cell[2] = {name_[i], '\0'};
    TextStyle style{static_cast<uint8_t>(item_ == ITEM_NAME && i == position_ ? 1 : 0)};
    DrawString(6 + i, 2, cell, style);
  }
  const char* const labels[] = {"Regen", "Ok", "Cancel"};
  for (int i = 1; i <= 3; i++) {
    const char* label = labels[i - 1];
    TextStyle style{static_cast<uint8_t>(item_ == i ? 1 : 0)};
    // Longer labels start further left of their multiple of five: "Regen" at column 4, "Ok" at 10,
    // "Cancel" at 13.
    DrawString(5 * i - static_cast<int>(std::strlen(label)) / 3, 4, label, style);
  }
}

void NewProjectDialog::ProcessButtonMask(ButtonMask mask, bool pressed) {
  if (!pressed) {
    return;
  }
  if ((mask & BUTTON_A) != 0) {
    if ((mask & (BUTTON_UP | BUTTON_DOWN)) != 0) {
      name_[position_] = Step(name_[position_], (mask & BUTTON_UP) != 0 ? 1 : -1);
      lastCharacter_ = name_[position_];
      SetDirty();
      return;
    }
    // A together with something other than UP or DOWN must not trigger the focused item.
    if (mask != BUTTON_A) {
      return;
    }
    switch (item_) {
    case ITEM_NAME:
      if (name_[position_] == ' ') {
        name_[position_] = lastCharacter_;
        SetDirty();
      }
      return;
    case ITEM_REGEN:
      GenerateName();
      SetDirty();
      return;
    case ITEM_OK:
      EndModal(1);
      return;
    case ITEM_CANCEL:
      EndModal(0);
      return;
    }
    return;
  }
  // The whole mask is compared, so two arrows pressed together match no case and change nothing.
  switch (mask) {
  case BUTTON_UP:
  case BUTTON_DOWN:
    // There are two rows, so UP and DOWN do the same: from a button of the lower row to the name,
    // from the name to "Regen".
    item_ = item_ == ITEM_NAME ? ITEM_REGEN : ITEM_NAME;
    break;
  case BUTTON_LEFT:
    if (item_ == ITEM_NAME) {
      position_ = position_ > 0 ? position_ - 1 : 0;
    } else {
      // LEFT from "Regen" gives ITEM_NAME, with the cursor on the cell it had before.
      item_ = static_cast<Item>(item_ - 1);
    }
    break;
  case BUTTON_RIGHT:
    if (item_ == ITEM_NAME) {
      if (position_ < kNameLength - 1) {
        position_++;
      } else {
        item_ = ITEM_REGEN;
      }
    } else if (item_ != ITEM_CANCEL) {
      item_ = static_cast<Item>(item_ + 1);
    }
    break;
  default:
    return;
  }
  SetDirty();
}
