// The new-project dialog's name editor: each key on each item, the name it gives, and the
// generated names.
#include "Views/NewProjectDialog.h"
#include "GridWindow.h"
#include "Views/NullView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// One-letter names let a key sequence fit on one table row. R here is the RIGHT direction; the
// shoulder button is written out as BUTTON_R where a case needs it.
constexpr ButtonMask A = BUTTON_A;
constexpr ButtonMask B = BUTTON_B;
constexpr ButtonMask L = BUTTON_LEFT;
constexpr ButtonMask R = BUTTON_RIGHT;
constexpr ButtonMask U = BUTTON_UP;
constexpr ButtonMask D = BUTTON_DOWN;

class NewProjectDialogTest : public ::testing::Test {
protected:
  // The raw pointer is taken before the move, since owned is empty afterwards. It is for looking
  // into the dialog while it is the modal view; what must outlive the dialog is copied out by the
  // callback.
  NewProjectDialog* Open() {
    auto owned = std::make_unique<NewProjectDialog>(backdrop);
    NewProjectDialog* dialog = owned.get();
    // The cast holds because the callback is registered together with the NewProjectDialog made
    // just above.
    backdrop.DoModal(std::move(owned), [this](View&, ModalView& d) {
      code = d.GetReturnCode();
      name = static_cast<NewProjectDialog&>(d).GetName();
    });
    return dialog;
  }
  // Sends presses without releases. A chord such as A | U is one mask in one call, not two keys in
  // turn.
  void Press(std::initializer_list<ButtonMask> keys) {
    for (ButtonMask key : keys) {
      backdrop.ProcessButton(key, true);
    }
  }
  // Declared before backdrop, which is built on it: members are constructed in declaration order
  // and destroyed in reverse.
  GridWindow window;
  NullView backdrop{window};
  // Starts at neither 0 (Cancel) nor 1 (Ok), the two codes the tests expect.
  int code = -1;
  std::string name;
};

// The dialog's state after the keys. The cells are all twelve, padded with blanks, and position is
// the name cursor, which keeps its value while a button is selected.
struct KeyCase {
  const char* what;
  std::vector<ButtonMask> keys;
  const char* cells;
  NewProjectDialog::Item item;
  int position;
  char lastCharacter;
};

// The separator case puts A (65) and steps down 18 times: plain counting would end on 47, the
// slash, so the last step lands on 46, the dot. In the spelled name, A then A+UP makes B, the next
// A repeats that B, A+DOWN turns it into A, and the third cell gets A.
const KeyCase kKeys[] = {
    {"A on a blank puts A", {A}, "A           ", NewProjectDialog::ITEM_NAME, 0, 'A'},
    {"A+UP steps up from the blank", {A | U}, "!           ", NewProjectDialog::ITEM_NAME, 0, '!'},
    {"A+UP then A keeps the character",
     {A | U, A | U, A},
     "\"           ",
     NewProjectDialog::ITEM_NAME,
     0,
     '"'},
    {"spelled name: A puts the last character used",
     {A, A | U, R, A, A | D, R, A},
     "BAA         ",
     NewProjectDialog::ITEM_NAME,
     2,
     'A'},
    {"A+DOWN from the blank wraps to the last character",
     {A | D},
     "~           ",
     NewProjectDialog::ITEM_NAME,
     0,
     '~'},
    {"the folder separator is skipped",
     {A, A | D, A | D, A | D, A | D, A | D, A | D, A | D, A | D, A | D, A | D, A | D, A | D, A | D,
      A | D, A | D, A | D, A | D, A | D},
     ".           ",
     NewProjectDialog::ITEM_NAME,
     0,
     '.'},
    {"LEFT stops at the first character",
     {L, L},
     "            ",
     NewProjectDialog::ITEM_NAME,
     0,
     'A'},
    {"RIGHT from the last character goes to Regen",
     {R, R, R, R, R, R, R, R, R, R, R, R},
     "            ",
     NewProjectDialog::ITEM_REGEN,
     11,
     'A'},
    {"LEFT from Regen goes back to the name at 11",
     {R, R, R, R, R, R, R, R, R, R, R, R, L},
     "            ",
     NewProjectDialog::ITEM_NAME,
     11,
     'A'},
    {"DOWN to Regen", {D}, "            ", NewProjectDialog::ITEM_REGEN, 0, 'A'},
    {"UP from a button back to the name",
     {D, R, U},
     "            ",
     NewProjectDialog::ITEM_NAME,
     0,
     'A'},
    {"RIGHT stops at Cancel",
     {D, R, R, R, R},
     "            ",
     NewProjectDialog::ITEM_CANCEL,
     0,
     'A'},
    {"LEFT among the buttons", {D, R, R, L}, "            ", NewProjectDialog::ITEM_OK, 0, 'A'},
    {"A+UP changes the name on a button too",
     {R, A, D, A | U},
     " B          ",
     NewProjectDialog::ITEM_REGEN,
     1,
     'B'},
    {"B, R, START and A with LEFT or RIGHT do nothing",
     {B, BUTTON_R, BUTTON_START, A | L, A | R, B | U},
     "            ",
     NewProjectDialog::ITEM_NAME,
     0,
     'A'},
};

} // namespace

TEST_F(NewProjectDialogTest, KeysOnTheNameAndTheButtons) {
  // The cases share one backdrop, so each has to close its dialog before the next one opens.
  for (const KeyCase& c : kKeys) {
    SCOPED_TRACE(c.what);
    NewProjectDialog* dialog = Open();
    for (ButtonMask key : c.keys) {
      backdrop.ProcessButton(key, true);
    }
    // The keys of a case must leave the dialog open, or the pointer could not be used below.
    ASSERT_EQ(backdrop.GetModalView(), dialog);
    EXPECT_EQ(dialog->GetCells(), c.cells);
    EXPECT_EQ(dialog->GetItem(), c.item);
    EXPECT_EQ(dialog->GetPosition(), c.position);
    EXPECT_EQ(dialog->GetLastCharacter(), c.lastCharacter);
    // Releases change nothing.
    backdrop.ProcessButton(A, false);
    EXPECT_EQ(dialog->GetCells(), c.cells);
    // Cancel: DOWN, RIGHT, RIGHT from the name row (from a button, UP first).
    if (dialog->GetItem() != NewProjectDialog::ITEM_NAME) {
      Press({U});
    }
    Press({D, R, R, A});
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(backdrop.HasModalView());
  }
}

// The prefix is not among the cells: with nothing typed the name is the prefix alone.
TEST_F(NewProjectDialogTest, OkGivesTheNameWithoutTrailingBlanks) {
  struct Case {
    std::vector<ButtonMask> keys;
    const char* name;
  };
  const Case cases[] = {
      {{}, "mofu_"},
      {{A, R, A, R, A}, "mofu_AAA"},
      // A blank inside the name stays.
      {{A, R, R, A}, "mofu_A A"},
  };
  for (const Case& c : cases) {
    Open();
    for (ButtonMask key : c.keys) {
      backdrop.ProcessButton(key, true);
    }
    // DOWN reaches Regen from whichever cell the case ended on, and RIGHT goes on to Ok.
    Press({D, R, A});
    EXPECT_EQ(code, 1);
    EXPECT_EQ(name, c.name);
  }
}

TEST_F(NewProjectDialogTest, RegenDrawsAnAdjectiveAndANounOfAtMostTwelveLetters) {
  // Sets drop the repeated words, so the sizes below count distinct ones.
  const std::set<std::string> adjectives(std::begin(NewProjectDialog::kAdjectives),
                                         std::end(NewProjectDialog::kAdjectives));
  const std::set<std::string> nouns(std::begin(NewProjectDialog::kNouns),
                                    std::end(NewProjectDialog::kNouns));
  EXPECT_EQ(adjectives.size(), 49u); // "Ripe" is there twice
  EXPECT_EQ(nouns.size(), 48u);      // "Roar" and "Snap" are
  NewProjectDialog* dialog = Open();
  // Regen stays selected after A, so each later A draws another name.
  Press({D});
  std::set<std::string> seen;
  for (int i = 0; i < 300; i++) {
    Press({A});
    const std::string cells = dialog->GetCells();
    // For cells that are all blank, npos + 1 is 0 and the result is empty.
    const std::string generated = cells.substr(0, cells.find_last_not_of(' ') + 1);
    ASSERT_LE(generated.size(), 12u);
    ASSERT_EQ(generated.find(' '), std::string::npos) << generated;
    bool split = false;
    // Nothing marks where the adjective ends, so every cut leaving a letter on both sides is
    // tried.
    for (size_t at = 1; at < generated.size(); at++) {
      split = split || (adjectives.count(generated.substr(0, at)) != 0 &&
                        nouns.count(generated.substr(at)) != 0);
    }
    ASSERT_TRUE(split) << generated;
    // The cursor is on the last letter, which is the last character used.
    EXPECT_EQ(dialog->GetPosition(), static_cast<int>(generated.size()) - 1);
    EXPECT_EQ(dialog->GetLastCharacter(), generated.back());
    seen.insert(generated);
  }
  EXPECT_GT(seen.size(), 100u);

  // A on the blank after the name writes its last letter again, never a control code.
  while (dialog->GetPosition() == 11) {
    // A name of twelve letters has no blank after it, so names are drawn until one is shorter.
    Press({A});
  }
  const int length = dialog->GetPosition() + 1;
  // UP returns to the name at its last letter and RIGHT steps onto the first blank. With nine
  // letters the cursor goes from 8 to 9, and cell 9 must then equal cell 8.
  Press({U, R, A});
  const std::string cells = dialog->GetCells();
  EXPECT_EQ(cells[static_cast<size_t>(length)], cells[static_cast<size_t>(length - 1)]);
  EXPECT_GE(cells[static_cast<size_t>(length)], 'a');
}

TEST_F(NewProjectDialogTest, TheDialogIsDrawnInItsFrame) {
  NewProjectDialog* dialog = Open();
  Press({A, R, A, A | U, A | U});
  backdrop.Redraw();
  ASSERT_EQ(dialog->GetOrigin().x, 10);
  ASSERT_EQ(dialog->GetOrigin().y, 8);
  // The twelve name cells start at offset 6, after a blank and the five-character prefix. The
  // cursor is on cell 1, so the b in the colours is at offset 7; once DOWN selects Regen, it moves
  // to that button's five letters.
  EXPECT_EQ(window.Text(10, 10, 20), " mofu_AC            ");
  EXPECT_EQ(window.Colors(10, 10, 20), "0111111b111111111100");
  EXPECT_EQ(window.Text(10, 12, 20), "    Regen Ok Cancel ");
  Press({D});
  backdrop.Redraw();
  EXPECT_EQ(window.Colors(10, 10, 20), "01111111111111111100");
  EXPECT_EQ(window.Colors(10, 12, 20), "0000bbbbb01101111110");
}
