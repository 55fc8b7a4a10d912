// Focus movement among the fields of a field view.
#include "UI/FieldView.h"
#include "Foundation/FourCC.h"
#include "Foundation/Variables/Variable.h"
#include "GridWindow.h"
#include "UI/Fields/UIActionField.h"
#include "UI/Fields/UIStaticField.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks which field holds the focus after key presses, with fields placed at chosen columns and
// rows. A table of layouts covers plain direction keys: each case inserts its fields, sets the
// starting focus, sends one key and compares the resulting index. Two further tests cover the
// first choice of focus, which is made on drawing, and a view without fields. Indexes follow the
// order of insertion and count static fields too, although those cannot take the focus.
class Fields : public FieldView {
public:
  explicit Fields(I_ViewWindow& window) : FieldView(window, nullptr) {}
  void DrawView() override { DrawFields(); }
};

// Static is off by default, so the table names it only where it matters.
struct Place {
  int x;
  int y;
  bool isStatic = false;
};

// Both start and focus are indexes into fields, not positions on the screen. With rows 4, 8 and 6,
// DOWN from index 0 picks row 6 as the nearest below, index 2. From row 8 nothing lies below, so
// the focus wraps to the top row, index 0.
struct MoveCase {
  const char* name;
  std::vector<Place> fields;
  int start;
  ButtonMask key;
  int focus;
};

// Field places are (column, row); the focus is a place in the list.
const MoveCase kMoves[] = {
    {"DOWN to the nearest row below", {{10, 4}, {10, 8}, {10, 6}}, 0, BUTTON_DOWN, 2},
    {"DOWN from the bottom to the top row", {{10, 4}, {10, 8}, {10, 6}}, 1, BUTTON_DOWN, 0},
    {"UP to the nearest row above", {{10, 4}, {10, 8}, {10, 6}}, 1, BUTTON_UP, 2},
    {"UP from the top to the bottom row", {{10, 4}, {10, 8}, {10, 6}}, 0, BUTTON_UP, 1},
    {"columns play no part going down", {{20, 4}, {30, 5}, {10, 5}}, 0, BUTTON_DOWN, 1},
    {"one row: DOWN keeps the first field", {{10, 4}, {20, 4}, {30, 4}}, 2, BUTTON_DOWN, 0},
    {"one row: UP keeps the first field", {{10, 4}, {20, 4}, {30, 4}}, 1, BUTTON_UP, 0},
    {"RIGHT to the nearest column", {{30, 4}, {10, 4}, {20, 4}}, 1, BUTTON_RIGHT, 2},
    {"RIGHT from the rightmost to the leftmost", {{30, 4}, {10, 4}, {20, 4}}, 0, BUTTON_RIGHT, 1},
    {"LEFT to the nearest column", {{30, 4}, {10, 4}, {20, 4}}, 0, BUTTON_LEFT, 2},
    {"LEFT from the leftmost to the rightmost", {{30, 4}, {10, 4}, {20, 4}}, 1, BUTTON_LEFT, 0},
    {"RIGHT stays on its row", {{10, 4}, {20, 5}}, 0, BUTTON_RIGHT, 0},
    {"static fields are skipped", {{10, 4}, {10, 5, true}, {10, 6}}, 0, BUTTON_DOWN, 2},
    {"static fields are skipped going up", {{10, 4}, {10, 5, true}, {10, 6}}, 2, BUTTON_UP, 0},
    {"a static field is no wrap target", {{10, 4, true}, {10, 5}, {10, 6}}, 2, BUTTON_DOWN, 1},
    {"equal rows: the first in the list", {{10, 4}, {20, 6}, {10, 6}}, 0, BUTTON_DOWN, 1},
};

} // namespace

TEST(FieldViewTest, PlainDirectionsMoveTheFocus) {
  for (const MoveCase& c : kMoves) {
    SCOPED_TRACE(c.name);
    GridWindow window;
    Fields view(window);
    std::vector<UIField*> fields;
    for (const Place& place : c.fields) {
      // The cast gives both branches one pointer type, which the conditional operator needs.
      UIField* field = place.isStatic
                           ? static_cast<UIField*>(new UIStaticField({place.x, place.y}, "s"))
                           : new UIActionField("f", 0, {place.x, place.y});
      view.Insert(field);
      fields.push_back(field);
    }
    view.SetFocus(fields[static_cast<size_t>(c.start)]);
    view.ProcessButton(c.key, true);
    EXPECT_EQ(view.GetFocusIndex(), c.focus);
    for (size_t i = 0; i < fields.size(); i++) {
      // The fields' own flags must agree with the view: exactly one of them has the focus.
      EXPECT_EQ(fields[i]->HasFocus(), static_cast<int>(i) == c.focus) << i;
    }
    // One request in total for the inserts, SetFocus and the key, even where the focus ends on the
    // field it started from.
    EXPECT_EQ(window.redrawRequests, 1);
  }
}

TEST(FieldViewTest, FocusStartsOnTheFirstFieldAndSurvivesRedraws) {
  GridWindow window;
  Fields view(window);
  view.Insert(new UIStaticField({0, 0}, "Title"));
  view.Insert(new UIActionField("one", 0, {10, 4}));
  view.Insert(new UIActionField("two", 0, {10, 5}));
  // Inserting fields does not choose a focus; the first Redraw does.
  EXPECT_EQ(view.GetFocusIndex(), -1);
  view.Redraw();
  // The first field that can take it.
  EXPECT_EQ(view.GetFocusIndex(), 1);
  view.ProcessButton(BUTTON_DOWN, true);
  // If drawing chose the first field afresh each time, the index would fall back to 1 here.
  view.Redraw();
  view.Redraw();
  EXPECT_EQ(view.GetFocusIndex(), 2);
  EXPECT_EQ(window.Colors(10, 5, 3), "ddd");
  EXPECT_EQ(window.Colors(10, 4, 3), "111");
  // Shoulders and START leave everything alone.
  for (ButtonMask mask : std::initializer_list<ButtonMask>{BUTTON_L | BUTTON_DOWN,
                                                           BUTTON_R | BUTTON_UP, BUTTON_START}) {
    view.ProcessButton(mask, true);
    EXPECT_EQ(view.GetFocusIndex(), 2);
  }
}

TEST(FieldViewTest, AnEmptyViewIgnoresEverything) {
  GridWindow window;
  Fields view(window);
  // One press would edit and the other would move the focus; with no field to act on, neither asks
  // for a redraw.
  view.ProcessButton(BUTTON_A | BUTTON_UP, true);
  view.ProcessButton(BUTTON_DOWN, true);
  EXPECT_EQ(view.GetFocus(), nullptr);
  EXPECT_EQ(window.redrawRequests, 0);
}
