// Every numeric value a save file gives the engine, at the ends of the 32-bit range: restored
// within its variable's range, and then played in every loop mode on both voice paths. The sanitizer build runs
// this too, where any overflow on the way (voice start, frame loop, master volume, note
// trigger) stops the test.
#include "PlayerRig.h"

#include "Model/Instruments/InstrumentVariables.h"
#include "Model/Persistency/PersistencyService.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kLow = -2000000000;
constexpr int kHigh = INT32_MAX;
constexpr int kProject = -1;
constexpr int kMidi = 0x80;

struct Case {
  int owner; // an instrument, or kProject
  const char* name;
  int written;
  int restored;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  struct Range {
    const char* name;
    int min;
    int max;
  };
  // Each sample parameter at both ends, held at its range's nearer end.
  const Range sample[] = {
      {"volume", 0, 255},      {"crush", 1, 16},         {"crushdrive", 0, 255},
      {"downsample", 0, 8},    {"root note", 0, 127},    {"fine tune", 0, 255},
      {"pan", 0, 254},         {"filter cut", 0, 255},   {"filter res", 0, 255},
      {"filter type", 0, 255}, {"attenuate", 1, 255},    {"start", 0, INT32_MAX},
      {"slices", 1, 255},      {"loopstart", 0, INT32_MAX}, {"end", 0, INT32_MAX},
      {"feedback tune", 0, 255}, {"feedback mix", 0, 255},
  };
  for (const Range& r : sample) {
    cases.push_back({0, r.name, kLow, r.min});
    cases.push_back({0, r.name, kHigh, r.max});
  }
  const Range midi[] = {{"channel", 0, 15}, {"note length", 0, 255}, {"volume", 0, 255}};
  for (const Range& r : midi) {
    cases.push_back({kMidi, r.name, kLow, r.min});
    cases.push_back({kMidi, r.name, kHigh, r.max});
  }
  // A table number past the store is no table rather than the last one.
  for (int owner : {0, kMidi}) {
    cases.push_back({owner, "table", kLow, -1});
    cases.push_back({owner, "table", kHigh, -1});
    cases.push_back({owner, "table", 128, -1});
    cases.push_back({owner, "table", 5, 5});
  }
  cases.push_back({kProject, "tempo", kLow, 1});
  cases.push_back({kProject, "tempo", kHigh, 60000});
  cases.push_back({kProject, "tempo", 45, 45});
  cases.push_back({kProject, "master", kLow, 10});
  cases.push_back({kProject, "master", kHigh, 200});
  cases.push_back({kProject, "transpose", kLow, -48});
  cases.push_back({kProject, "transpose", kHigh, 48});
  cases.push_back({kProject, "transpose", 133, 5}); // the older form of +5
  cases.push_back({kProject, "transpose", -5, -5});
  // Values inside their ranges stay as they were.
  cases.push_back({0, "end", 1234, 1234});
  cases.push_back({0, "root note", 0, 0});
  cases.push_back({0, "attenuate", 255, 255});
  return cases;
}

const char* const kLoopModes[] = {"none",       "loop",        "ping pong",
                                  "oscillator", "looper sync", "slicer"};

Variable* Find(Project& project, int owner, const char* name) {
  if (owner == kProject) {
    return project.FindVariable(name);
  }
  return project.GetInstrumentBank()->GetInstrument(owner)->FindVariable(name);
}

} // namespace

TEST(RestoredValues, EveryNumericValueIsHeldInItsRangeAndPlaysWithoutOverflow) {
  PlayerRig rig({{"a.wav", fixtures::Saw(3000, 64, 20000), 1, 44100, 16},
                 {"b.wav", fixtures::Stereo(fixtures::Saw(2000, 50), fixtures::Square(2000, 30)),
                  2, 22050, 16}});
  fixtures::SongWriter song = rig.Song();
  song.Cell(0, 0, 0).ChainRow(0, 0, 0, 0x0C).Cell(0, 1, 1).ChainRow(1, 0, 1);
  song.Step(0, 0, 60, 0).Step(0, 2, 119, 0).Step(0, 4, 0, 0).Step(0, 6, 72, kMidi);
  song.Step(1, 0, 48, 1).Step(1, 3, 100, 1);
  song.Param(0, "feedback mix", 0x80).Param(1, "filter cut", 0x40).Param(1, "filter res", 0x90);
  PersistencyService* persistency = PersistencyService::GetInstance();
  Project& project = *rig.project;

  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.written) + " of " +
                 (c.owner == kProject ? std::string("the project")
                                      : "instrument " + std::to_string(c.owner)));
    Variable* variable = Find(project, c.owner, c.name);
    ASSERT_NE(variable, nullptr);
    const int before = variable->GetInt();
    variable->SetInt(c.written, true);
    const std::string saved = persistency->SaveToString();
    ASSERT_NE(saved.find(std::to_string(c.written)), std::string::npos);

    TraceCapture log;
    WatchedVariable::Disable();
    ASSERT_TRUE(persistency->LoadFromMemory(saved.data(), saved.size()));
    project.GetInstrumentBank()->Init();
    WatchedVariable::Enable();
    EXPECT_EQ(variable->GetInt(), c.restored);
    // A transposition above 128 is translated before it is held, and logged as translated.
    const bool translated = std::string(c.name) == "transpose" && c.written > 128;
    if (c.written != c.restored && !translated) {
      EXPECT_TRUE(log.Contains(std::string(c.name) + " " + std::to_string(c.written) +
                               " is outside"));
    }

    // Both voice paths: the plain per-frame one and the runs.
    for (bool plain : {false, true}) {
      SampleEngine::Install().SetReferencePath(plain);
      for (const char* mode : kLoopModes) {
        song.Param(0, "loopmode", mode).Param(1, "loopmode", mode);
        rig.Start(Player::PM_SONG);
        for (int tick = 0; tick < 40; tick++) {
          EXPECT_GT(rig.TickWithoutTrace(), 0);
        }
        rig.player->Stop();
        rig.TickWithoutTrace();
      }
    }
    variable->SetInt(before, true);
  }
}
