// The field classes against their variables: each field, each key through a field view, the
// value after and what the screen shows.
#include "ClockSystem.h"
#include "Foundation/FourCC.h"
#include "Foundation/Variables/Variable.h"
#include "Foundation/Variables/WatchedVariable.h"
#include "GridWindow.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/Project.h"
#include "UI/FieldView.h"
#include "UI/Fields/UIActionField.h"
#include "UI/Fields/UIBigHexVarField.h"
#include "UI/Fields/UIIntField.h"
#include "UI/Fields/UIIntVarField.h"
#include "UI/Fields/UIIntVarOffField.h"
#include "UI/Fields/UINoteVarField.h"
#include "UI/Fields/UIStaticField.h"
#include "UI/Fields/UITempoField.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Drives field objects through a small field view and checks both the variable behind each field
// and the cells drawn on a grid window. A test binds a field to a variable, inserts it, sends key
// masks through ProcessButton, and calls Redraw before it reads text or colours, because the grid
// shows only what was last drawn. Number fields are covered by a table of cases; text display,
// colours, observers and tempo have tests of their own. The tempo tests also need a project and a
// clock they set by hand, put in place before each test and taken down after it.
class Fields : public FieldView {
public:
  explicit Fields(I_ViewWindow& window) : FieldView(window, nullptr) {}
  void DrawView() override {
    ClearScreen();
    DrawFields();
  }
};

constexpr ButtonMask A = BUTTON_A;
constexpr ButtonMask B = BUTTON_B;
constexpr ButtonMask L = BUTTON_LEFT;
constexpr ButtonMask R = BUTTON_RIGHT;
constexpr ButtonMask U = BUTTON_UP;
constexpr ButtonMask D = BUTTON_DOWN;

// Valid indexes are 0 and 1; the choice test goes on to 2 on purpose.
const char* const kDevices[] = {"Serial", "USB"};

using MakeField = std::function<UIField*(Variable&)>;

// One row of the table: start at initial, send each mask in keys as a separate press, then expect
// value in the variable and shown on the screen from column 10, row 4.
struct FieldCase {
  const char* name;
  MakeField make;
  int initial;
  std::vector<ButtonMask> keys;
  int value;
  const char* shown;
};

// The numbers after the format are the lowest and highest value, the step for A with LEFT or
// RIGHT, and the step for A with UP or DOWN. From 8, A+UP gives 13, which is held at 10.
UIField* IntField(Variable& v) {
  return new UIIntVarField({10, 4}, v, "v:%d", 0, 10, 1, 5);
}
// The last argument is added for display only: a stored 10 is drawn as 11, hence "0B".
UIField* HexOffsetField(Variable& v) {
  return new UIIntVarField({10, 4}, v, "%2.2X", 0, 0xFE, 1, 16, 1);
}
// Both conversions print the same value, once in decimal and once in hex: 148 is 94 in hex.
UIField* TempoFormatField(Variable& v) {
  return new UIIntVarField({10, 4}, v, "tempo: %d [%2.2x]  ", 60, 400, 1, 10);
}
// An integer variable has no text for %s, so the field draws "++wtf++" while editing still works.
UIField* TextAsNumberField(Variable& v) {
  return new UIIntVarField({10, 4}, v, "%s", 0, 10, 1, 1);
}
// Here -1 lies below the minimum and means off, drawn as "--". Going under 0 lands on -1 however
// large the step: 5 - 16 is stored as -1, not -11. Coming back, A+RIGHT gives 0 and A+UP gives
// 0x10, where plain addition to -1 would give 0x0F.
UIField* OffField(Variable& v) {
  return new UIIntVarOffField({10, 4}, v, "%2.2X", 0, 0x7F, 1, 0x10);
}
UIField* OffFieldNoPercent(Variable& v) {
  return new UIIntVarOffField({10, 4}, v, "off", 0, 0x7F, 1, 0x10);
}
// A note is drawn as a name of two cells and an octave of two cells. The octave is the value
// divided by 12, less 2: 60 gives 5 - 2 = 3, so "C  3", and 13 gives 1 - 2 = -1, so "C#-1".
UIField* NoteField(Variable& v) {
  return new UINoteVarField({10, 4}, v, "%s", 0, 119, 1, 12);
}
// The arguments after the variable are the digit count, format, lowest and highest value, base,
// and whether to wrap. A+LEFT and A+RIGHT choose a digit, and A+UP and A+DOWN change the value by
// that digit's weight. Three moves left of the last digit the weight is 0x1000, so 0xF000 goes up
// to 0x10000 and wraps to 0.
UIField* HexWrapField(Variable& v) {
  return new UIBigHexVarField({10, 4}, v, 4, "%4.4X", 0, 0xFFFF, 16, true);
}
// Without wrapping the value stays at the limit: 0xFFFF does not go up and 0 does not go down.
UIField* HexClampField(Variable& v) {
  return new UIBigHexVarField({10, 4}, v, 4, "%4.4X", 0, 0xFFFF, 16, false);
}
// In base 10 the second digit weighs 10, and a step carries into the next digit: 95 + 10 = 105.
UIField* DecimalDigitsField(Variable& v) {
  return new UIBigHexVarField({10, 4}, v, 3, "%3.3d", 0, 999, 10, false);
}

// A mask with two directions does both steps in one press: 3 + 5 + 1 = 9. Rows with several masks
// depend on the digit chosen by the earlier presses; five moves left in a four-digit field stop at
// the first digit, so A+UP then adds 0x1000.
const FieldCase kIntegerCases[] = {
    {"int A+LEFT", IntField, 5, {A | L}, 4, "v:4"},
    {"int A+RIGHT", IntField, 5, {A | R}, 6, "v:6"},
    {"int A+UP", IntField, 5, {A | U}, 10, "v:10"},
    {"int A+DOWN", IntField, 5, {A | D}, 0, "v:0"},
    {"int A+UP at the top", IntField, 8, {A | U}, 10, "v:10"},
    {"int A+DOWN at the bottom", IntField, 1, {A | D}, 0, "v:0"},
    {"int A alone", IntField, 5, {A}, 5, "v:5"},
    {"int B alone", IntField, 5, {B}, 5, "v:5"},
    {"int B+LEFT", IntField, 5, {B | L}, 5, "v:5"},
    {"int plain UP", IntField, 5, {U}, 5, "v:5"},
    {"int A+UP+RIGHT: UP, then RIGHT", IntField, 3, {A | U | R}, 9, "v:9"},
    {"int display offset", HexOffsetField, 9, {A | R}, 10, "0B"},
    {"int two conversions", TempoFormatField, 138, {A | U}, 148, "tempo: 148 [94]  "},
    {"int through a text format", TextAsNumberField, 3, {A | R}, 4, "++wtf++"},
    {"off: A+LEFT from min", OffField, 0, {A | L}, -1, "--"},
    {"off: A+RIGHT from off", OffField, -1, {A | R}, 0, "00"},
    {"off: A+UP from off", OffField, -1, {A | U}, 0x10, "10"},
    {"off: A+LEFT from off", OffField, -1, {A | L}, -1, "--"},
    {"off: A+DOWN from off", OffField, -1, {A | D}, -1, "--"},
    {"off: A+DOWN below min", OffField, 5, {A | D}, -1, "--"},
    {"off: A+RIGHT to max", OffField, 0x7E, {A | R}, 0x7F, "7F"},
    {"off: A+UP past max", OffField, 0x75, {A | U}, 0x7F, "7F"},
    {"off without a conversion", OffFieldNoPercent, 0, {A | L}, -1, "++wtf++"},
    {"note shown", NoteField, 60, {A}, 60, "C  3"},
    {"note A+UP an octave", NoteField, 60, {A | U}, 72, "C  4"},
    {"note A+LEFT a semitone", NoteField, 60, {A | L}, 59, "B  2"},
    {"note lowest", NoteField, 1, {A | L}, 0, "C -2"},
    {"note below octave 0", NoteField, 12, {A | R}, 13, "C#-1"},
    {"hex wrap: UP on the top digit",
     HexWrapField,
     0xF000,
     {A | L, A | L, A | L, A | U},
     0,
     "0000"},
    {"hex wrap: DOWN below min", HexWrapField, 0, {A | D}, 0xFFFF, "FFFF"},
    {"hex wrap: second digit", HexWrapField, 0x00F0, {A | L, A | U}, 0x0100, "0100"},
    {"hex clamp: UP at max", HexClampField, 0xFFFF, {A | U}, 0xFFFF, "FFFF"},
    {"hex clamp: DOWN at min", HexClampField, 0x0000, {A | L, A | D}, 0, "0000"},
    {"hex: RIGHT stops at the last digit", HexClampField, 0x10, {A | R, A | U}, 0x11, "0011"},
    {"hex: LEFT stops at the first digit",
     HexClampField,
     0,
     {A | L, A | L, A | L, A | L, A | L, A | U},
     0x1000,
     "1000"},
    {"decimal digits", DecimalDigitsField, 95, {A | L, A | U}, 105, "105"},
};

class FieldTest : public ::testing::Test {
protected:
  // Must stay ahead of view, which is constructed with a reference to it.
  GridWindow window;
  Fields view{window};
};

} // namespace

TEST_F(FieldTest, IntegerFieldsEditTheirVariables) {
  for (const FieldCase& c : kIntegerCases) {
    SCOPED_TRACE(c.name);
    Variable variable("value", FourCC("VALU"), c.initial);
    // Declared after the variable, so the view is destroyed before the variable its field was
    // given.
    Fields fields(window);
    fields.Insert(c.make(variable));
    for (ButtonMask keys : c.keys) {
      // Nothing has been drawn yet, so the view has to give its only field the focus without a
      // Redraw for these presses to take effect.
      fields.ProcessButton(keys, true);
    }
    EXPECT_EQ(variable.GetInt(), c.value);
    fields.Redraw();
    const size_t length = std::string(c.shown).size();
    // One extra cell is read and must be blank, so a stray character after the value fails too.
    EXPECT_EQ(window.Text(10, 4, static_cast<int>(length) + 1), std::string(c.shown) + " ");
  }
}

TEST_F(FieldTest, ChoiceAndBooleanVariablesShowTheirText) {
  Variable midi("midi", FourCC("MIDI"), kDevices, 2, 0);
  Variable wrap("wrap", FourCC("WRAP"), false);
  Variable volume("volume", FourCC("VOLU"), 1.5f);
  // The highest value is 2 although the names end at 1, which lets the test step past the last
  // device.
  view.Insert(new UIIntVarField({10, 4}, midi, "MIDI: %s", 0, 2, 1, 1));
  view.Insert(new UIIntVarField({10, 5}, wrap, "wrap: %s", 0, 1, 1, 1));
  // A float variable cannot be drawn through %d either and gives the same marker text.
  view.Insert(new UIIntVarField({10, 6}, volume, "%d", 0, 10, 1, 1));
  view.Redraw();
  EXPECT_EQ(window.Text(10, 4, 12), "MIDI: Serial");
  EXPECT_EQ(window.Text(10, 5, 11), "wrap: false");
  EXPECT_EQ(window.Text(10, 6, 7), "++wtf++");

  view.ProcessButton(A | R, true);
  view.Redraw();
  EXPECT_EQ(midi.GetInt(), 1);
  // The tenth cell held the "i" of "Serial"; the blank shows that the longer name was cleared.
  EXPECT_EQ(window.Text(10, 4, 10), "MIDI: USB ");
  // One past the last device names none.
  view.ProcessButton(A | U, true);
  view.Redraw();
  EXPECT_EQ(window.Text(10, 4, 12), "MIDI: (null)");

  // A plain DOWN moves the focus to the second row, so the next A+RIGHT edits wrap and not midi.
  view.ProcessButton(D, true);
  view.ProcessButton(A | R, true);
  view.Redraw();
  EXPECT_TRUE(wrap.GetBool());
  EXPECT_EQ(window.Text(10, 5, 10), "wrap: true");
}

TEST_F(FieldTest, TheFocusedFieldIsInvertedAndTheEditedDigitStandsOut) {
  Variable first("first", FourCC("FRST"), 0x1234);
  Variable second("second", FourCC("SCND"), 3);
  view.Insert(new UIBigHexVarField({10, 4}, first, 4, "addr %4.4X", 0, 0xFFFF, 16, true));
  view.Insert(new UIIntVarField({10, 5}, second, "n:%d", 0, 9, 1, 1));
  view.Insert(new UIStaticField({10, 6}, "label"));
  view.Redraw();
  EXPECT_EQ(window.Text(10, 4, 9), "addr 1234");
  // Edited digit 0, the last one, in colour 1 inverted.
  EXPECT_EQ(window.Colors(10, 4, 9), "ddddddddb");
  // Cells read "1" in fields without the focus and "d" in the focused one.
  EXPECT_EQ(window.Colors(10, 5, 3), "111");
  EXPECT_EQ(window.Colors(10, 6, 5), "11111");

  view.ProcessButton(A | L, true);
  view.ProcessButton(A | L, true);
  view.Redraw();
  // The digits occupy cells 5 to 8, so two moves left of the last one mark cell 6, the "2" of
  // 1234.
  EXPECT_EQ(window.Colors(10, 4, 9), "ddddddbdd");

  // Focus moves past the static label and back to the top.
  view.ProcessButton(D, true);
  view.Redraw();
  EXPECT_EQ(window.Colors(10, 4, 9), "111111111");
  EXPECT_EQ(window.Colors(10, 5, 3), "ddd");
  view.ProcessButton(D, true);
  EXPECT_EQ(view.GetFocusIndex(), 0);
}

TEST_F(FieldTest, ActionFieldsTellTheirObserversTheirId) {
  struct Listener : I_Observer {
    // The data pointer leads to the field's 32-bit id, which is copied out during the call.
    void Update(Observable&, void* data) override { ids.push_back(*static_cast<uint32_t*>(data)); }
    std::vector<uint32_t> ids;
  } listener;
  auto* save = new UIActionField("Save Song", FourCC("SAVE"), {10, 4});
  auto* load = new UIActionField("Load Song", FourCC("LOAD"), {10, 5});
  save->AddObserver(listener);
  load->AddObserver(listener);
  view.Insert(save);
  view.Insert(load);
  view.Redraw();
  EXPECT_EQ(window.Text(10, 4, 9), "Save Song");
  EXPECT_EQ(window.Colors(10, 4, 9), "ddddddddd");
  view.ProcessButton(A, true);
  view.ProcessButton(D, true);
  // A with a direction is no click.
  view.ProcessButton(A | L, true);
  view.ProcessButton(A, true);
  // Had A+LEFT counted as a click, LOAD would be listed twice.
  EXPECT_EQ(listener.ids, (std::vector<uint32_t>{FourCC("SAVE"), FourCC("LOAD")}));
}

TEST_F(FieldTest, PlainIntegerFieldsStepAndClamp) {
  int value = 3;
  // This field edits a plain int directly. Each press starts from the last result: 3 + 10 is held
  // at 12, then 11, then 1, then 1 - 10 is held at -2, then -1.
  view.Insert(new UIIntField({10, 4}, value, "%2.2d", -2, 12, 1, 10));
  for (auto [keys, expected] : std::vector<std::pair<ButtonMask, int>>{
           {A | U, 12}, {A | L, 11}, {A | D, 1}, {A | D, -2}, {A | R, -1}}) {
    view.ProcessButton(keys, true);
    EXPECT_EQ(value, expected);
  }
  view.Redraw();
  // The precision of 2 counts digits only, so the minus sign makes it three cells.
  EXPECT_EQ(window.Text(10, 4, 3), "-01");
}

class TempoFieldTest : public ::testing::Test {
protected:
  void SetUp() override {
    PersistencyService::GetInstance();
    // Tap times come from clock.now from here on, which makes the intervals exact.
    System::Install(&clock);
    project = std::make_unique<Project>();
    tempo = dynamic_cast<WatchedVariable*>(project->FindVariable(VAR_TEMPO));
    // A fatal failure here leaves SetUp before the null pointer is dereferenced below, and the
    // test body is not run.
    ASSERT_NE(tempo, nullptr);
    field = new UITempoField(FourCC("TMPO"), {10, 4}, *tempo, *project, "tempo: %d [%2.2x]  ", 60,
                             400, 1, 10);
    view.Insert(field);
  }
  void TearDown() override {
    // The field was given references to the tempo variable and the project, so it is taken out
    // before the project goes. Member order alone would destroy the project first.
    view.Empty();
    project.reset();
    System::Install(nullptr);
  }
  ClockSystem clock;
  GridWindow window;
  Fields view{window};
  std::unique_ptr<Project> project;
  WatchedVariable* tempo = nullptr;
  UITempoField* field = nullptr;
};

TEST_F(TempoFieldTest, BTapsTheTempo) {
  std::vector<int> tempos;
  for (int time : {10000, 10500, 11000, 11500}) {
    clock.now = time;
    view.ProcessButton(B, true);
    // The first tap has no interval to measure; from then on 500 ms between taps gives 60000 / 500
    // = 120.
    tempos.push_back(tempo->GetInt());
  }
  // 138 is the new project's tempo; 120 from the second tap on.
  EXPECT_EQ(tempos, (std::vector<int>{138, 120, 120, 120}));
  // After a pause of 1936 ms or more the taps start again and the tempo stays.
  clock.now = 11500 + 1936;
  view.ProcessButton(B, true);
  EXPECT_EQ(tempo->GetInt(), 120);
  view.Redraw();
  EXPECT_EQ(window.Text(10, 4, 17), "tempo: 120 [78]  ");
}

TEST_F(TempoFieldTest, BWithLeftOrRightNudgesAndAStepsTheTempo) {
  view.ProcessButton(B | L, true);
  // Each press nudges by 3, so the two to the right go from -3 through 0 to 3.
  EXPECT_EQ(project->GetTempoNudge(), -3);
  view.ProcessButton(B | R, true);
  view.ProcessButton(B | R, true);
  EXPECT_EQ(project->GetTempoNudge(), 3);
  // B with UP changes neither the nudge nor the tempo.
  view.ProcessButton(B | U, true);
  EXPECT_EQ(project->GetTempoNudge(), 3);
  EXPECT_EQ(tempo->GetInt(), 138);
  view.ProcessButton(A | U, true);
  EXPECT_EQ(tempo->GetInt(), 148);
  tempo->SetInt(400);
  view.ProcessButton(A | U, true);
  EXPECT_EQ(tempo->GetInt(), 400);
  tempo->SetInt(60);
  view.ProcessButton(A | D, true);
  EXPECT_EQ(tempo->GetInt(), 60);
}

TEST_F(TempoFieldTest, EveryTempoChangeReachesTheFieldsObserversWithItsId) {
  struct Listener : I_Observer {
    void Update(Observable&, void* data) override { ids.push_back(*static_cast<uint32_t*>(data)); }
    std::vector<uint32_t> ids;
  } listener;
  field->AddObserver(listener);
  // Set directly, without a key, to show that the field passes on changes made elsewhere; the key
  // press after it makes the second one.
  tempo->SetInt(150);
  view.ProcessButton(A | L, true);
  EXPECT_EQ(listener.ids, (std::vector<uint32_t>{FourCC("TMPO"), FourCC("TMPO")}));
  // A nudge leaves the variable alone.
  view.ProcessButton(B | R, true);
  EXPECT_EQ(listener.ids.size(), 2u);
}
