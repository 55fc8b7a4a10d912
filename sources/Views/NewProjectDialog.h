// Asks for the name of a new project: twelve characters spelled one at a time (A+UP and
// A+DOWN step the character under the cursor, A on a blank puts the last character used),
// or a random adjective and noun drawn with "Regen". Ends with 1 ("Ok") or 0 ("Cancel");
// GetName then gives "mofu_" and the name without its trailing blanks. Used by the project
// selection dialog ("New") and the project view ("Save Song As"). Acts on presses only.
// Main thread.
#pragma once

#include "UI/ModalView.h"

#include <string>

class NewProjectDialog : public ModalView {
public:
  enum Item { ITEM_NAME = 0, ITEM_REGEN = 1, ITEM_OK = 2, ITEM_CANCEL = 3 };
  static constexpr int kNameLength = 12;
  static constexpr int kWordCount = 50;
  // What a name character steps through: printable ASCII, the blank (no character) included,
  // the folder separator left out.
  static constexpr char kFirstCharacter = ' ';
  static constexpr char kLastCharacter = '~';

  explicit NewProjectDialog(View& parent);

  void DrawView() override;
  void OnFocus() override;
  void ProcessButtonMask(ButtonMask mask, bool pressed) override;

  // "mofu_" followed by the name without its trailing blanks.
  std::string GetName() const;
  // Replaces the name with a random adjective and noun of at most 12 characters together
  // (the rest blank) and moves the cursor to its last character, which becomes the last
  // character used.
  void GenerateName();

  Item GetItem() const { return item_; }
  int GetPosition() const { return position_; }
  char GetLastCharacter() const { return lastCharacter_; }
  // The twelve name cells.
  std::string GetCells() const { return std::string(name_, kNameLength); }

  // The words of the generator, in their order (some are there twice).
  static const char* const kAdjectives[kWordCount];
  static const char* const kNouns[kWordCount];

private:
  // The next character up or down from c; the blank follows '~' and '/' is skipped.
  static char Step(char c, int direction);

  Item item_ = ITEM_NAME;
  char name_[kNameLength + 1];
  int position_ = 0;
  char lastCharacter_ = 'A';
};
