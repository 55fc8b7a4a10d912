// Once playing, a tick allocates nothing: the sequencer, the voices and the mixing graph work
// in storage made before playback. Counted through the global allocation functions of this
// test program.
#include "Model/Instruments/InstrumentBank.h"
#include "PlayerRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size) {
  allocations++;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace {

// A sink that keeps nothing, so the count sees only the engine.
struct NullSink : I_TickSink {
  void AddTick(const int16_t*, int, bool) override {}
};

} // namespace

TEST(Allocation, TicksOfABusySongAllocateNothing) {
  std::vector<fixtures::SampleFile> files(2);
  files[0] = {"a.wav", fixtures::Saw(20000, 90, 9000), 1, 44100, 16};
  files[1] = {"b.wav", fixtures::Stereo(fixtures::Noise(9000, 3), fixtures::Saw(9000, 61)), 2,
              32000, 16};
  PlayerRig rig(files);
  fixtures::SongWriter song = rig.Song();
  song.Param(0, "loopmode", "loop").Param(0, "table", 2).Param(1, "loopmode", "ping pong");
  song.Param(1, "filter cut", 0x70).Param(1, "filter res", 0x90).Param(1, "feedback mix", 0x60);
  song.TableCommand(2, 0, 0, "VOLM", 0x0340).TableCommand(2, 1, 1, "ARPG", 0x0370);
  song.TableCommand(2, 3, 2, "IRTG", 0x000C).TableCommand(2, 5, 0, "HOP ", 0x0300);
  for (int channel = 0; channel < 8; channel++) {
    song.Cell(0, channel, channel).ChainRow(channel, 0, channel);
    for (int step = 0; step < 16; step++) {
      song.Step(channel, step, 40 + (channel * 5 + step * 3) % 30, channel % 2);
    }
    song.Command(channel, 2, 0, "PTCH", 0x0405).Command(channel, 5, 1, "FCUT", 0x0220);
    song.Command(channel, 7, 0, "DLAY", 0x0002).Command(channel, 9, 0, "KILL", 0x0003);
    song.Command(channel, 11, 1, "TABL", 0x0002).Command(channel, 13, 0, "PLOF", 0x4000);
  }
  NullSink sink;
  rig.SetSink(&sink);
  rig.Start(Player::PM_SONG, false);
  rig.Ticks(20); // the mixing graph's scratch buffers are made on first use
  const long before = allocations.load();
  ASSERT_GT(before, 0); // the count does see allocations: building the project made many
  for (int tick = 0; tick < 400; tick++) {
    rig.TickWithoutTrace();
  }
  EXPECT_EQ(allocations.load() - before, 0);
}

TEST(Allocation, TicksOfASongOfSoundFontPresetsAllocateNothing) {
  // The bank's two presets (pool entries 0 and 1) on every channel, with notes inside and
  // outside their zones, so that each render looks the notes up again.
  PlayerRig rig({}, nullptr, {{"bank.sf2", fixtures::TestSoundFont()}});
  fixtures::SongWriter song = rig.Song();
  song.Param(1, "filter cut", 0x70).Param(1, "feedback mix", 0x60);
  for (int channel = 0; channel < 8; channel++) {
    song.Cell(0, channel, channel).ChainRow(channel, 0, channel);
    for (int step = 0; step < 16; step++) {
      song.Step(channel, step, 10 + (channel * 13 + step * 7) % 110, (channel + step) % 2);
    }
    song.Command(channel, 3, 0, "PTCH", 0x0405).Command(channel, 9, 0, "KILL", 0x0003);
  }
  rig.Start(Player::PM_SONG, false);
  rig.Ticks(20);
  ASSERT_STREQ(rig.project->GetInstrumentBank()->GetInstrument(0)->GetName(), "Bass");
  ASSERT_TRUE(std::any_of(rig.capture.samples.begin(), rig.capture.samples.end(),
                          [](int16_t value) { return value != 0; }));
  NullSink sink;
  rig.SetSink(&sink);
  const long before = allocations.load();
  for (int tick = 0; tick < 400; tick++) {
    rig.TickWithoutTrace();
  }
  EXPECT_EQ(allocations.load() - before, 0);
}
