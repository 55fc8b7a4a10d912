// The project view's tempo nudge, which nothing on screen shows (it fades within a few ticks
// of playback): B+LEFT and B+RIGHT on the tempo reach the project's nudge, and nothing else
// does. No player runs here, so the nudge stays where the keys put it.
#include "Views/ProjectView.h"
#include "GridWindow.h"
#include "Model/Persistency/PersistencyService.h"
#include "Model/Project/Project.h"
#include "Player/PlayPosition.h"
#include "Views/ViewContext.h"

#include <gtest/gtest.h>

TEST(ProjectViewTest, BWithLeftOrRightOnTheTempoNudgesItAndNothingElseDoes) {
  PersistencyService::GetInstance();
  Project project;
  PlayPosition play;
  ViewContext context(&project, project.GetSong(), play);
  GridWindow window;
  ProjectView view(window, &context);
  view.SetViewType(VIEW_PROJECT);
  view.SetVisible(true);
  view.Redraw();
  const int tempo = project.FindVariable(VAR_TEMPO)->GetInt();

  struct Case {
    ButtonMask mask; // pressed, then released
    int nudge;       // the project's nudge afterwards
  };
  const Case cases[] = {
      {BUTTON_B, 0}, // the first tap of a tap tempo
      {BUTTON_B | BUTTON_RIGHT, 3},
      {BUTTON_B | BUTTON_RIGHT, 6},
      {BUTTON_B | BUTTON_LEFT, 3},
      {BUTTON_B | BUTTON_UP, 3},
      {BUTTON_B | BUTTON_DOWN, 3},
      {BUTTON_A | BUTTON_RIGHT, 3}, // a step of the tempo itself
      {BUTTON_DOWN, 3},             // to "master"
      {BUTTON_B | BUTTON_RIGHT, 3},
      {BUTTON_B | BUTTON_LEFT, 3},
      {BUTTON_UP, 3}, // back to "tempo"
      {BUTTON_B | BUTTON_LEFT, 0},
      {BUTTON_B | BUTTON_LEFT, -3},
  };
  for (const Case& c : cases) {
    view.ProcessButton(c.mask, true);
    view.ProcessButton(0, false);
    EXPECT_EQ(project.GetTempoNudge(), c.nudge) << "mask " << std::hex << c.mask;
  }
  EXPECT_EQ(project.FindVariable(VAR_TEMPO)->GetInt(), tempo + 1);
  EXPECT_EQ(window.Text(10, 4, 17), "tempo: 139 [8b]  ");
}
