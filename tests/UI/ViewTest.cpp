// The view base: the view map, row bands, play markers, the note display, button routing
// through stacked dialogs with their completion handlers, and the redraw rule.
#include "UI/View.h"
#include "GridWindow.h"
#include "UI/MessageBox.h"
#include "UI/ModalView.h"
#include "UI/ViewLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A view that fills its rows with a letter and records what reaches it.
class LetterView : public View {
public:
  explicit LetterView(I_ViewWindow& window) : View(window, nullptr) {}
  void DrawView() override {
    ClearScreen();
    SetColor(COLOR_FOREGROUND);
    for (int y = 0; y < kGridRows; y++) {
      DrawString(0, y, std::string(kGridColumns, 'v').c_str(), TextStyle{});
    }
    draws++;
  }
  void ProcessButtonMask(ButtonMask mask, bool pressed) override {
    calls.push_back({mask, pressed});
    if (pressed) {
      SetDirty();
    }
  }
  struct Call {
    ButtonMask mask;
    bool pressed;
  };
  std::vector<Call> calls;
  int draws = 0;
};

// A dialog that ends on A with the code it was given, counts its draws, and opens a message
// box over itself on B.
class CountingDialog : public ModalView {
public:
  CountingDialog(View& parent, int code) : ModalView(parent), code_(code) {}
  void DrawView() override {
    SetWindow(10, 2);
    SetColor(COLOR_FOREGROUND);
    DrawString(0, 0, "dialog", TextStyle{});
    draws++;
  }
  void OnFocus() override { focused++; }
  void ProcessButtonMask(ButtonMask mask, bool pressed) override {
    if (!pressed) {
      return;
    }
    if (mask == BUTTON_A) {
      EndModal(code_);
    } else if (mask == BUTTON_B) {
      DoModal(std::make_unique<MessageBox>(*this, "inner", MBBF_YES | MBBF_NO),
              [this](View&, ModalView& box) { innerCode = box.GetReturnCode(); });
    } else {
      SetDirty();
    }
  }
  int draws = 0;
  int focused = 0;
  int innerCode = -1;

private:
  int code_;
};

class ViewTest : public ::testing::Test {
protected:
  GridWindow window;
  LetterView view{window};
};

} // namespace

TEST_F(ViewTest, TheMapHighlightsTheLetterOfTheViewType) {
  struct Case {
    ViewType type;
    int column;
    int row;
    char letter;
  };
  const Case cases[] = {
      {VIEW_SONG, 0, 5, 'S'},    {VIEW_CHAIN, 1, 5, 'C'},      {VIEW_PHRASE, 2, 5, 'P'},
      {VIEW_PROJECT, 0, 4, 'P'}, {VIEW_INSTRUMENT, 3, 5, 'I'}, {VIEW_TABLE, 2, 6, 'T'},
      {VIEW_TABLE2, 3, 6, 'T'},  {VIEW_GROOVE, 2, 4, 'G'},     {VIEW_MIXER, 0, 5, 'S'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    window.grid.ClearTextBuffer(true);
    view.SetViewType(c.type);
    view.DrawMap();
    EXPECT_EQ(window.Text(0, 4, 4), "P G ");
    EXPECT_EQ(window.Text(0, 5, 4), "SCPI");
    EXPECT_EQ(window.Text(0, 6, 4), "  TT");
    for (int row = 4; row <= 6; row++) {
      std::string expected = "cccc";
      if (row == c.row) {
        expected[static_cast<size_t>(c.column)] = 'd';
      }
      EXPECT_EQ(window.Colors(0, row, 4), expected) << "row " << row;
    }
    EXPECT_EQ(window.grid.GetChar(c.column, c.row), c.letter);
    // Nothing else is touched.
    EXPECT_EQ(window.Text(4, 5, 36), std::string(36, ' '));
  }
}

TEST_F(ViewTest, LayoutValues) {
  EXPECT_EQ(ViewLayout::kContentRows, 22);
  EXPECT_EQ(View::GetAnchor().x, 10);
  EXPECT_EQ(View::GetAnchor().y, 4);
  // No configuration in the tests: the default band of four rows.
  EXPECT_EQ(ViewLayout::RowBandSize(), 4);
}

TEST(ViewLayoutTest, RowBandsAlternateBetweenTheTwoRowColours) {
  struct Case {
    int row;
    int band;
    ColorIndex color;
  };
  const Case cases[] = {
      {0, 4, COLOR_ROW2},
      {3, 4, COLOR_ROW2},
      {4, 4, COLOR_ROW1},
      {7, 4, COLOR_ROW1},
      {8, 4, COLOR_ROW2},
      {0xFF, 4, COLOR_ROW1},
      {2, 2, COLOR_ROW1},
      {5, 1, COLOR_ROW1},
      {6, 1, COLOR_ROW2},
      {9, 16, COLOR_ROW2},
      {16, 16, COLOR_ROW1},
      // A band of 0 would divide by zero; it counts as 1.
      {3, 0, COLOR_ROW1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewLayout::RowBandColor(c.row, c.band), c.color)
        << "row " << c.row << " band " << c.band;
  }
}

TEST_F(ViewTest, RowLabelsAreTwoHexDigitsInTheirBandColour) {
  view.DrawRowLabel(7, 4, 0x03);
  view.DrawRowLabel(7, 5, 0x04);
  view.DrawRowLabel(7, 6, 0xFE);
  EXPECT_EQ(window.Text(7, 4, 2), "03");
  EXPECT_EQ(window.Colors(7, 4, 2), "99");
  EXPECT_EQ(window.Text(7, 5, 2), "04");
  EXPECT_EQ(window.Colors(7, 5, 2), "88");
  EXPECT_EQ(window.Text(7, 6, 2), "FE");
  EXPECT_EQ(window.Colors(7, 6, 2), "88");
}

TEST_F(ViewTest, PlayMarkersShowAudibleAndMutedChannelsAndAreErased) {
  view.DrawPlayMarker(9, 4, false);
  view.DrawPlayMarker(12, 5, true);
  view.DrawPlayMarker(15, 6, true, COLOR_FOREGROUND);
  EXPECT_EQ(window.Text(9, 4, 1) + window.Text(12, 5, 1) + window.Text(15, 6, 1), ">--");
  EXPECT_EQ(window.Colors(9, 4, 1) + window.Colors(12, 5, 1) + window.Colors(15, 6, 1), "551");
  view.ErasePlayMarker(9, 4);
  EXPECT_EQ(window.Text(9, 4, 1), " ");
}

TEST_F(ViewTest, NoteDisplayShowsEachChannelsLastNote) {
  ChannelNoteInfo channels[SONG_CHANNEL_COUNT];
  channels[0] = ChannelNoteInfo{true, 60, 0x03, false};
  channels[1] = ChannelNoteInfo{true, 13, 0x7F, true};
  channels[2] = ChannelNoteInfo{true, 1, 0x80, false};
  // Channel 3 has no note; 4-7 neither.
  view.DrawNoteDisplay(channels, true, 2);
  EXPECT_EQ(window.Text(10, 27, 24), "C  C# C#                ");
  EXPECT_EQ(window.Text(10, 28, 24), " 3 -- -2                ");
  EXPECT_EQ(window.Text(10, 29, 24), "03 -- 80                ");
  // Inverted throughout; the cursor's channel in colour 3, the others in colour 2.
  for (int row = 27; row <= 29; row++) {
    EXPECT_EQ(window.Colors(10, row, 24), "cc0cc0dd0cc0cc0cc0cc0cc0") << row;
  }

  view.DrawNoteDisplay(channels, false, 0);
  for (int row = 27; row <= 29; row++) {
    EXPECT_EQ(window.Text(10, row, 24), std::string(24, ' '));
    EXPECT_EQ(window.Colors(10, row, 24), "dd0cc0cc0cc0cc0cc0cc0cc0") << row;
  }
}

TEST_F(ViewTest, ButtonsReachTheViewWithTheHeldSetAndAPressMarksItDirty) {
  view.ProcessButton(BUTTON_R | BUTTON_RIGHT, true);
  view.ProcessButton(BUTTON_RIGHT, false);
  ASSERT_EQ(view.calls.size(), 2u);
  EXPECT_EQ(view.calls[0].mask, BUTTON_R | BUTTON_RIGHT);
  EXPECT_TRUE(view.calls[0].pressed);
  EXPECT_EQ(view.calls[1].mask, BUTTON_RIGHT);
  EXPECT_FALSE(view.calls[1].pressed);
  // Only the press changed the view.
  EXPECT_EQ(window.redrawRequests, 1);
}

TEST_F(ViewTest, ADialogTakesTheButtonsAndItsEndRunsTheHandlerAndRedrawsTheView) {
  auto owned = std::make_unique<CountingDialog>(view, 7);
  CountingDialog* dialog = owned.get();
  std::vector<int> codes;
  View* handledView = nullptr;
  view.DoModal(std::move(owned), [&](View& v, ModalView& d) {
    handledView = &v;
    codes.push_back(d.GetReturnCode());
  });
  EXPECT_EQ(dialog->focused, 1);
  EXPECT_TRUE(view.IsDirty());

  // The first redraw draws both: the view was dirty from DoModal.
  view.Redraw();
  EXPECT_EQ(view.draws, 1);
  EXPECT_EQ(dialog->draws, 1);
  EXPECT_EQ(window.Text(dialog->GetOrigin().x, dialog->GetOrigin().y, 6), "dialog");

  // A key the dialog handles redraws only the dialog.
  view.ProcessButton(BUTTON_LEFT, true);
  EXPECT_TRUE(view.calls.empty());
  EXPECT_EQ(window.redrawRequests, 1);
  view.Redraw();
  EXPECT_EQ(view.draws, 1);
  EXPECT_EQ(dialog->draws, 2);

  // Ending it runs the handler with the view and the dialog, then the whole view redraws.
  view.ProcessButton(BUTTON_A, true);
  EXPECT_EQ(handledView, &view);
  EXPECT_EQ(codes, std::vector<int>{7});
  EXPECT_FALSE(view.HasModalView());
  EXPECT_EQ(window.redrawRequests, 2);
  view.Redraw();
  EXPECT_EQ(view.draws, 2);
  EXPECT_EQ(window.Row(10), std::string(40, 'v'));
  // The next buttons go to the view again.
  view.ProcessButton(BUTTON_UP, true);
  EXPECT_EQ(view.calls.size(), 1u);
}

TEST_F(ViewTest, DialogsStackAndEachEndReachesItsOwnHandler) {
  auto owned = std::make_unique<CountingDialog>(view, 1);
  CountingDialog* dialog = owned.get();
  int outerCode = -1;
  view.DoModal(std::move(owned), [&](View&, ModalView& d) { outerCode = d.GetReturnCode(); });
  view.Redraw();

  // B opens a Yes/No box over the dialog; the box starts on "No".
  view.ProcessButton(BUTTON_B, true);
  ASSERT_NE(dialog->GetModalView(), nullptr);
  view.Redraw();
  const int drawsBefore = dialog->draws;
  view.ProcessButton(BUTTON_LEFT, true);
  view.Redraw();
  // The box changed; neither the view nor the first dialog is drawn again.
  EXPECT_EQ(dialog->draws, drawsBefore);
  EXPECT_EQ(view.draws, 1);

  // A on "Yes" ends the box only; the dialog below it is redrawn, the view is not.
  view.ProcessButton(BUTTON_A, true);
  EXPECT_EQ(dialog->innerCode, MBL_YES);
  EXPECT_EQ(dialog->GetModalView(), nullptr);
  EXPECT_EQ(outerCode, -1);
  view.Redraw();
  EXPECT_EQ(dialog->draws, drawsBefore + 1);
  EXPECT_EQ(view.draws, 1);

  view.ProcessButton(BUTTON_A, true);
  EXPECT_EQ(outerCode, 1);
  EXPECT_FALSE(view.HasModalView());
}

TEST_F(ViewTest, AHandlerMayOpenTheNextDialog) {
  int second = -1;
  view.DoModal(std::make_unique<MessageBox>(view, "first"), [&](View& v, ModalView&) {
    v.DoModal(std::make_unique<MessageBox>(v, "second", MBBF_YES | MBBF_NO),
              [&](View&, ModalView& d) { second = d.GetReturnCode(); });
  });
  view.ProcessButton(BUTTON_A, true);
  ASSERT_TRUE(view.HasModalView());
  auto* box = dynamic_cast<MessageBox*>(view.GetModalView());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetLines(), std::vector<std::string>{"second"});
  view.ProcessButton(BUTTON_A, true);
  EXPECT_EQ(second, MBL_NO);
  EXPECT_FALSE(view.HasModalView());
}

TEST_F(ViewTest, PlayerUpdatesRedrawTheDialogOverWhatTheViewDrew) {
  class MarkerView : public LetterView {
  public:
    using LetterView::LetterView;
    void OnPlayerUpdate(PlayerEvent, unsigned int) override {
      SetColor(COLOR_CURSOR);
      DrawString(0, 9, std::string(40, '>').c_str(), TextStyle{});
    }
  } markers(window);
  auto owned = std::make_unique<CountingDialog>(markers, 0);
  CountingDialog* dialog = owned.get();
  markers.DoModal(std::move(owned));
  markers.Redraw();
  markers.PlayerUpdate(PLAYER_TICK, 0);
  ASSERT_EQ(dialog->GetOrigin().y, 9);
  EXPECT_EQ(window.Text(dialog->GetOrigin().x, 9, 6), "dialog");
  EXPECT_EQ(window.Text(0, 9, 4), ">>>>");
}
