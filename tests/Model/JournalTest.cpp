// The undo journal: actions on a project, taken back and made again, compared with the
// model's own fields; gestures kept as one step, changes the player makes left alone, the
// step and memory bounds, and the saved mark.
#include "Model/Instruments/MidiInstrument.h"
#include "Model/Instruments/SampleInstrument.h"
#include "Model/Journal/ModelImage.h"
#include "Model/Journal/ProjectJournal.h"
#include "Model/Project/Project.h"
#include "Model/Samples/SamplePool.h"
#include "ModelTestSupport.h"
#include "System/FileSystem/Path.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

using namespace ModelTest;

namespace {

// Gives each test a project whose slots 0 and 1 hold kick.wav and snare.wav, with a journal over
// it. Tests change the model through Act to make steps, or directly to act as the player would.
class JournalTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallServices();
    ResetSingletons();
    MakeDir(dir.Sub("samples"));
    WriteFile(dir.Sub("samples/kick.wav"), SawWav(100));
    WriteFile(dir.Sub("samples/snare.wav"), SawWav(300));
    Path::SetAlias("samples", dir.Sub("samples").c_str());
    SamplePool::GetInstance()->Load();
    project = std::make_unique<Project>();
    project->GetInstrumentBank()->AssignDefaultSamples();
    project->GetInstrumentBank()->Init();
    // Created last, so that filling the default slots belongs to the starting state and is no step
    // to undo.
    journal = std::make_unique<ProjectJournal>(*project);
  }
  void TearDown() override {
    // The journal works on the project it was given and so goes first; the project goes before the
    // singletons are reset.
    journal.reset();
    project.reset();
    ResetSingletons();
  }

  // One key event that runs the action, as the window brackets it.
  bool Act(const std::function<void(Project&)>& action, int where = 0, bool keepOpen = false) {
    JournalCursor cursor;
    // Marks the event with a number of its own, by which a test can tell whose cursor Undo hands
    // back.
    cursor.values[0] = where;
    journal->Begin(cursor);
    action(*project);
    // Answers false when the event changed nothing. With keepOpen the step stays open and the next
    // event joins it, as while a key is held.
    return journal->End(keepOpen);
  }
  int Tempo() { return project->FindVariable(VAR_TEMPO)->GetInt(); }
  SampleInstrument* Sample(int index) {
    return static_cast<SampleInstrument*>(project->GetInstrumentBank()->GetInstrument(index));
  }

  TempDir dir;
  std::unique_ptr<Project> project;
  std::unique_ptr<ProjectJournal> journal;
};

// One edit with its expected values. A probe that watches two fields packs them into one int, so
// that before and after stay plain numbers.
struct Case {
  const char* name;
  std::function<void(Project&)> action;
  // What the model holds where the action changes it, read through the model's own fields.
  std::function<int(Project&)> probe;
  int before;
  int after;
};

Variable* Parameter(Project& p, int instrument, uint32_t id) {
  return p.GetInstrumentBank()->GetInstrument(instrument)->FindVariable(id);
}

} // namespace

TEST_F(JournalTest, EveryKindOfEditIsTakenBackAndMadeAgain) {
  const Case cases[] = {
      {"song cell", [](Project& p) { p.GetSong()->data[3 * 8 + 2] = 0x05; },
       [](Project& p) { return int(p.GetSong()->data[3 * 8 + 2]); }, 0xFF, 0x05},
      {"new chain marks it in use",
       [](Project& p) { p.GetSong()->data[0] = static_cast<unsigned char>(p.GetSong()->chain->GetNext()); },
       [](Project& p) { return int(p.GetSong()->chain->IsUsed(0)); }, 0, 1},
      {"chain transposition", [](Project& p) { p.GetSong()->chain->transpose[17] = 0xF4; },
       [](Project& p) { return int(p.GetSong()->chain->transpose[17]); }, 0, 0xF4},
      {"phrase note", [](Project& p) { p.GetSong()->phrase->note[40] = 60; },
       [](Project& p) { return int(p.GetSong()->phrase->note[40]); }, 0xFF, 60},
      {"phrase command and parameter",
       [](Project& p) {
         // 4079 is the last of the 4080 phrase steps, so this also covers the end of the arrays.
         p.GetSong()->phrase->cmd2[4079] = FourCC("VOLM");
         p.GetSong()->phrase->param2[4079] = 0x1234;
       },
       [](Project& p) {
         // The matching command adds 0x10000 to the parameter: 0x10000 + 0x1234 gives 0x11234, and
         // losing either one changes the sum.
         return int(p.GetSong()->phrase->param2[4079]) +
                (p.GetSong()->phrase->cmd2[4079] == FourCC("VOLM") ? 0x10000 : 0);
       },
       0, 0x11234},
      {"table cell",
       [](Project&) {
         TableHolder::GetInstance()->GetTableData(0x7F).param3[15] = 0x00AB;
         TableHolder::GetInstance()->SetUsed(0x7F);
       },
       [](Project&) {
         return TableHolder::GetInstance()->GetTableData(0x7F).param3[15] +
                (TableHolder::GetInstance()->IsUsed(0x7F) ? 0x10000 : 0);
       },
       0, 0x100AB},
      {"groove step", [](Project&) { Groove::GetInstance()->GetGroove(31)[1] = 3; },
       [](Project&) { return int(Groove::GetInstance()->GetGroove(31)[1]); }, 6, 3},
      {"project tempo", [](Project& p) { p.FindVariable(VAR_TEMPO)->SetInt(200); },
       [](Project& p) { return p.FindVariable(VAR_TEMPO)->GetInt(); }, 138, 200},
      {"project wrap", [](Project& p) { p.FindVariable(VAR_WRAP)->SetBool(true); },
       [](Project& p) { return int(p.GetWrap()); }, 0, 1},
      {"instrument parameter", [](Project& p) { Parameter(p, 0x10, SIP_FILTCUTOFF)->SetInt(0x20); },
       [](Project& p) { return Parameter(p, 0x10, SIP_FILTCUTOFF)->GetInt(); }, 0xFF, 0x20},
      {"MIDI instrument channel", [](Project& p) { Parameter(p, 0x8F, MIP_CHANNEL)->SetInt(3); },
       [](Project& p) { return Parameter(p, 0x8F, MIP_CHANNEL)->GetInt(); }, 15, 3},
      {"sample choice, with its end",
       [](Project& p) {
         static_cast<SampleInstrument*>(p.GetInstrumentBank()->GetInstrument(0))->SetSample(1);
       },
       [](Project& p) {
         auto* s = static_cast<SampleInstrument*>(p.GetInstrumentBank()->GetInstrument(0));
         // Index times 1000 plus end: sample 0 with 100 frames gives 100, sample 1 with 300 frames
         // gives 1300.
         return s->GetSample() * 1000 + s->FindVariable(SIP_END)->GetInt();
       },
       100, 1300},
      {"loop points of a sample",
       [](Project& p) {
         Parameter(p, 1, SIP_LOOPSTART)->SetInt(20);
         Parameter(p, 1, SIP_END)->SetInt(250);
       },
       [](Project& p) {
         // Loop start 0 and end 300 give 300 before the edit; 20 and 250 give 20 * 1000 + 250 =
         // 20250 after it.
         return Parameter(p, 1, SIP_LOOPSTART)->GetInt() * 1000 + Parameter(p, 1, SIP_END)->GetInt();
       },
       300, 20250},
      {"compacting the sequencer",
       [](Project& p) { p.PurgeSequencer(); },
       [](Project& p) { return int(p.GetSong()->phrase->note[16 * 9]); }, 48, 0xFF},
  };
  // A phrase no chain names, for the compaction to empty.
  project->GetSong()->phrase->note[16 * 9] = 48;
  // The note above was written outside an event, so the journal is built anew to start from a
  // model that contains it.
  journal = std::make_unique<ProjectJournal>(*project);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Also checks that the case before was fully taken back, since all cases share one project.
    ASSERT_EQ(c.probe(*project), c.before);
    // The probe sees one or two fields; whole images catch a change anywhere else in what the
    // journal covers.
    std::vector<unsigned char> before(ModelImage::Size());
    ModelImage::Capture(*project, before.data());
    ASSERT_TRUE(Act(c.action, 7));
    EXPECT_EQ(c.probe(*project), c.after);
    std::vector<unsigned char> after(ModelImage::Size());
    ModelImage::Capture(*project, after.data());

    JournalCursor cursor;
    ASSERT_TRUE(journal->Undo(cursor));
    EXPECT_EQ(cursor.values[0], 7);
    EXPECT_EQ(c.probe(*project), c.before);
    std::vector<unsigned char> undone(ModelImage::Size());
    ModelImage::Capture(*project, undone.data());
    EXPECT_TRUE(undone == before);

    ASSERT_TRUE(journal->Redo(cursor));
    EXPECT_EQ(c.probe(*project), c.after);
    std::vector<unsigned char> redone(ModelImage::Size());
    ModelImage::Capture(*project, redone.data());
    EXPECT_TRUE(redone == after);
    // Back to the start for the next case.
    ASSERT_TRUE(journal->Undo(cursor));
  }
}

TEST_F(JournalTest, StepsAreUndoneNewestFirstAndANewStepEndsTheRedos) {
  // The tempo doubles as the cursor number, so the first undo returns cursor 160 and leaves tempo
  // 150.
  for (int value : {140, 150, 160}) {
    Act([value](Project& p) { p.FindVariable(VAR_TEMPO)->SetInt(value); }, value);
  }
  JournalCursor cursor;
  ASSERT_TRUE(journal->Undo(cursor));
  EXPECT_EQ(cursor.values[0], 160);
  EXPECT_EQ(Tempo(), 150);
  ASSERT_TRUE(journal->Undo(cursor));
  EXPECT_EQ(Tempo(), 140);
  EXPECT_TRUE(journal->CanRedo());
  // An event that changes nothing keeps the redos.
  EXPECT_FALSE(Act([](Project&) {}));
  EXPECT_TRUE(journal->CanRedo());
  Act([](Project& p) { p.FindVariable(VAR_MASTERVOL)->SetInt(50); });
  EXPECT_FALSE(journal->CanRedo());
  EXPECT_FALSE(journal->Redo(cursor));
  // Steps 150 and 160 had been undone and went with the new edit, which leaves 140 and the master
  // volume.
  EXPECT_EQ(journal->GetStepCount(), 2u);
  ASSERT_TRUE(journal->Undo(cursor));
  ASSERT_TRUE(journal->Undo(cursor));
  EXPECT_EQ(Tempo(), 138);
  // With both steps undone nothing is left, and Undo answers false.
  EXPECT_FALSE(journal->Undo(cursor));
}

TEST_F(JournalTest, AHeldGestureIsOneStepWithTheCursorOfItsStart) {
  // A pressed on the cell, then A+UP repeated three times, then A released.
  Act([](Project&) {}, 1, true);
  for (int i = 0; i < 3; i++) {
    // The cell starts at 0xFF, so the first increment wraps to 0 through the cast, and three of
    // them end at 2.
    Act([](Project& p) { p.GetSong()->data[9] = static_cast<unsigned char>(p.GetSong()->data[9] + 1); },
        2 + i, true);
  }
  // This event changes nothing itself; it closes the gesture, so the three changes before it count
  // as one step.
  Act([](Project&) {}, 9, false);
  EXPECT_EQ(project->GetSong()->data[9], 0x02);
  EXPECT_EQ(journal->GetStepCount(), 1u);
  JournalCursor cursor;
  ASSERT_TRUE(journal->Undo(cursor));
  // The cursor is that of the key press, although that event left the model untouched.
  EXPECT_EQ(cursor.values[0], 1);
  EXPECT_EQ(project->GetSong()->data[9], 0xFF);
  // A gesture that ends where it began leaves no step (its first change ended the redo).
  Act([](Project& p) { p.GetSong()->data[9] = 0; }, 1, true);
  Act([](Project& p) { p.GetSong()->data[9] = 0xFF; }, 1, false);
  // The earlier step was undone and its redo dropped by the first change here, so the count is 0.
  EXPECT_EQ(journal->GetStepCount(), 0u);
  EXPECT_FALSE(journal->Undo(cursor));
}

TEST_F(JournalTest, InUseFlagsAloneMakeNoStep) {
  EXPECT_FALSE(Act([](Project& p) { p.GetSong()->chain->SetUsed(7); }));
  EXPECT_FALSE(Act([](Project&) { TableHolder::GetInstance()->SetUsed(0x7F); }));
  EXPECT_EQ(journal->GetStepCount(), 0u);
  EXPECT_TRUE(Act([](Project& p) {
    // A real edit does make a step, and the flag set in the same event is then taken back with the
    // note.
    p.GetSong()->phrase->SetUsed(254);
    p.GetSong()->phrase->note[0] = 1;
  }));
  JournalCursor cursor;
  ASSERT_TRUE(journal->Undo(cursor));
  EXPECT_FALSE(project->GetSong()->phrase->IsUsed(254));
  // This flag was set by an event that made no step, so no undo reaches it.
  EXPECT_TRUE(project->GetSong()->chain->IsUsed(7));
}

TEST_F(JournalTest, WhatThePlayerChangesBetweenEventsIsNeverTakenBack) {
  Act([](Project& p) { p.GetSong()->data[0] = 1; }, 0, true);
  // A TMPO command while the gesture is held, then between two steps.
  project->FindVariable(VAR_TEMPO)->SetInt(90);
  Act([](Project& p) { p.GetSong()->data[0] = 2; }, 0, false);
  project->FindVariable(VAR_TEMPO)->SetInt(95);
  // The tempo moved from 90 to 95 since the last event, and an event that does nothing must not
  // claim that change.
  EXPECT_FALSE(Act([](Project&) {}));
  EXPECT_EQ(journal->GetStepCount(), 1u);
  JournalCursor cursor;
  ASSERT_TRUE(journal->Undo(cursor));
  EXPECT_EQ(project->GetSong()->data[0], 0xFF);
  // Undo takes the cell back to 0xFF but writes none of the tempo, which keeps the latest value.
  EXPECT_EQ(Tempo(), 95);
}

TEST_F(JournalTest, TheOldestStepsGoBeyondTheStepAndByteBounds) {
  for (int i = 0; i < 300; i++) {
    // Masking with 0x7F keeps the value below the 0xFF of an unused cell, so each of the 300
    // events really changes its cell and makes a step.
    Act([i](Project& p) { p.GetSong()->data[i % 2048] = static_cast<unsigned char>(i & 0x7F); });
  }
  EXPECT_EQ(journal->GetStepCount(), ProjectJournal::kMaxSteps);
  JournalCursor cursor;
  int undone = 0;
  while (journal->Undo(cursor)) {
    undone++;
  }
  // 300 steps less the 256 kept leaves 44 dropped, which are steps 0 to 43.
  EXPECT_EQ(undone, 256);
  // Steps 0-43 are gone: their cells keep what they were set to.
  EXPECT_EQ(project->GetSong()->data[43], 43);
  EXPECT_EQ(project->GetSong()->data[44], 0xFF);

  // Steps that each rewrite every phrase step's commands and parameters (98 KB a step): the
  // byte bound keeps fewer of them.
  for (int i = 0; i < 100; i++) {
    Act([i](Project& p) {
      PhraseStore* phrases = p.GetSong()->phrase;
      for (int s = 0; s < 4080; s++) {
        // i + 1 differs from the value before it, also in the first round, where the fields are 0.
        // One phrase step takes 2 * 4 + 2 * 2 = 12 bytes, times 4080 is 48,960, and old and new
        // values together make 97,920.
        phrases->cmd1[s] = phrases->cmd2[s] = static_cast<uint32_t>(i + 1);
        phrases->param1[s] = phrases->param2[s] = static_cast<unsigned short>(i + 1);
      }
    });
  }
  EXPECT_LE(journal->GetStepBytes(), ProjectJournal::kMaxStepBytes);
  EXPECT_LT(journal->GetStepCount(), 100u);
  EXPECT_GT(journal->GetStepCount(), 10u);
  ASSERT_TRUE(journal->Undo(cursor));
  // The last event wrote 100, so undoing it brings back the 99 of the one before.
  EXPECT_EQ(project->GetSong()->phrase->cmd1[0], 99u);
}

TEST_F(JournalTest, AWholeProjectStepIsBoundedByTwoPictures) {
  // The largest step there is: every byte of the picture changes.
  Act([](Project& p) {
    Song* song = p.GetSong();
    std::memset(song->data, 0x01, 2048);
    for (int i = 0; i < 4080; i++) {
      song->chain->data[i] = 1;
      song->chain->transpose[i] = 1;
      song->phrase->note[i] = 1;
      song->phrase->instr[i] = 1;
      // The pattern puts a 1 into each byte of the wider fields, so no byte keeps its old 0.
      song->phrase->cmd1[i] = song->phrase->cmd2[i] = 0x01010101;
      song->phrase->param1[i] = song->phrase->param2[i] = 0x0101;
    }
  });
  const size_t step = journal->GetStepBytes();
  // A phrase step holds 14 bytes: note, instrument, two commands of 4 and two parameters of 2. Old
  // and new values double that, and the song and chain cells come on top.
  EXPECT_GT(step, 2u * 4080u * 14u);
  EXPECT_LE(step, 2 * ModelImage::Size() + ProjectJournal::StepOverhead());
  std::printf("picture %zu bytes, journal %zu bytes with one song-wide step of %zu\n",
              ModelImage::Size(), journal->GetMemoryBytes(), step);
}

TEST_F(JournalTest, TheSavedMarkFollowsUndoAndRedo) {
  EXPECT_FALSE(journal->HasUnsavedChanges());
  Act([](Project& p) { p.GetSong()->data[1] = 1; });
  EXPECT_TRUE(journal->HasUnsavedChanges());
  // Ties the mark to the present state and not to a step count, so undo moves away from it and
  // redo returns to it.
  journal->MarkSaved();
  EXPECT_FALSE(journal->HasUnsavedChanges());
  JournalCursor cursor;
  journal->Undo(cursor);
  EXPECT_TRUE(journal->HasUnsavedChanges());
  journal->Redo(cursor);
  EXPECT_FALSE(journal->HasUnsavedChanges());
  // Undone past the save and edited anew: the saved state cannot come back.
  journal->Undo(cursor);
  // Drops the redo that led to the saved state, so the undo after it reaches the state before the
  // first edit and not the saved one.
  Act([](Project& p) { p.GetSong()->data[2] = 2; });
  journal->Undo(cursor);
  EXPECT_TRUE(journal->HasUnsavedChanges());
}

TEST_F(JournalTest, ACloneOfAMidiInstrumentIsTakenBackToASampleSlot) {
  // Slot 2 is the first free sample slot (two samples in the pool).
  ASSERT_TRUE(Act([](Project& p) { p.GetInstrumentBank()->Clone(0x83); }));
  ASSERT_EQ(project->GetInstrumentBank()->GetInstrument(2)->GetType(), IT_MIDI);
  // The kind in slot 2 changes from MIDI back to sample, which needs another object. The
  // instrument is therefore fetched anew after each undo and redo.
  EXPECT_TRUE(journal->UndoRebuildsInstrument());
  JournalCursor cursor;
  ASSERT_TRUE(journal->Undo(cursor));
  EXPECT_EQ(project->GetInstrumentBank()->GetInstrument(2)->GetType(), IT_SAMPLE);
  EXPECT_TRUE(project->GetInstrumentBank()->GetInstrument(2)->IsEmpty());
  EXPECT_TRUE(journal->RedoRebuildsInstrument());
  ASSERT_TRUE(journal->Redo(cursor));
  ASSERT_EQ(project->GetInstrumentBank()->GetInstrument(2)->GetType(), IT_MIDI);
  // Redo must restore the contents as well as the kind: channel 3 is that of the source in slot
  // 0x83.
  EXPECT_EQ(static_cast<MidiInstrument*>(project->GetInstrumentBank()->GetInstrument(2))->GetChannel(), 3);
}

TEST_F(JournalTest, ASampleGoneFromThePoolComesBackAsAMissingSample) {
  Act([this](Project&) { Sample(1)->SetSample(-1); });
  // Happens outside an event, so undo brings back the instrument's choice but not the pool's
  // sample.
  SamplePool::GetInstance()->DeleteSample(1);
  JournalCursor cursor;
  ASSERT_TRUE(journal->Undo(cursor));
  // The step still knows the sample by name, so the slot reports it as missing instead of taking
  // whatever else the pool holds.
  EXPECT_TRUE(Sample(1)->IsSampleMissing());
  EXPECT_STREQ(Sample(1)->GetName(), "snare.wav");
  // The instrument on the sample that stays keeps it.
  EXPECT_STREQ(Sample(0)->GetName(), "kick.wav");
}
