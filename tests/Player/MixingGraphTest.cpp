// The mixing graph against a straightforward sum: a multi-channel song rendered through the
// graph as the program builds it (single children rendered in place, the buses' gains applied
// inside the master's one pass, vector sums and conversion) and through an output that walks
// the same graph the plain way (each node zeroes its buffer, adds every sounding child, applies
// its Q15 gain, and the output saturates each value to 16 bits). Both must give the same bytes,
// also with the master volume below and above unity, muted channels and clipping.
#include "Audio/AudioMixer.h"
#include "Audio/FixedPoint.h"
#include "Audio/MixBus.h"
#include "Audio/MixerService.h"
#include "PlayerRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kTicks = 160;

// The plain mix of one node: zeros, then every sounding child added, then the node's gain.
bool ReferenceMix(AudioModule& module, int32_t* buffer, int frames) {
  AudioMixer* mixer = dynamic_cast<AudioMixer*>(&module);
  if (mixer == nullptr) {
    return module.Render(buffer, frames);
  }
  std::fill(buffer, buffer + 2 * frames, 0);
  std::vector<int32_t> child(2 * static_cast<size_t>(frames));
  bool sound = false;
  for (auto* node = mixer->Head(); node != nullptr; node = node->next) {
    if (ReferenceMix(*node->item, child.data(), frames)) {
      sound = true;
      for (int i = 0; i < 2 * frames; i++) {
        buffer[i] = static_cast<int32_t>(static_cast<uint32_t>(buffer[i]) +
                                         static_cast<uint32_t>(child[i]));
      }
    }
  }
  if (sound) {
    for (int i = 0; i < 2 * frames; i++) {
      const int64_t product = static_cast<int64_t>(buffer[i]) * mixer->GetVolume();
      buffer[i] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(product >> 15)));
    }
  }
  return sound;
}

// A pulled output whose graph render is the plain walk above.
class ReferenceOut : public PulledAudioOut {
public:
  bool Render(int32_t* buffer, int frameCount) override {
    return ReferenceMix(*this, buffer, frameCount);
  }
};

// What the output produced for each tick: the graph's values, and the 16-bit frames with the
// clip flag; for the reference, the frames are converted here one value at a time.
struct MixCapture : I_TickSink {
  MixCapture(const PulledAudioOut& output, bool convertHere) : out(output), plain(convertHere) {}

  void AddTick(const int16_t* frames, int frameCount, bool clipped) override {
    const int32_t* mix = out.GetMixBuffer();
    sounding.push_back(out.HasSound());
    if (out.HasSound()) {
      values.insert(values.end(), mix, mix + 2 * frameCount);
    }
    if (!plain) {
      samples.insert(samples.end(), frames, frames + 2 * frameCount);
      clips.push_back(clipped);
      return;
    }
    bool clip = false;
    for (int i = 0; i < 2 * frameCount; i++) {
      int16_t sample = 0;
      if (out.HasSound()) {
        const int32_t v = mix[i];
        if (v > 32767 * 32768) {
          sample = 32767;
          clip = true;
        } else if (v < -32768 * 32768) {
          sample = -32768;
          clip = true;
        } else {
          sample = static_cast<int16_t>(v >> 15);
        }
      }
      samples.push_back(sample);
    }
    clips.push_back(clip);
  }

  const PulledAudioOut& out;
  bool plain;
  std::vector<bool> sounding;
  std::vector<int32_t> values;
  std::vector<int16_t> samples;
  std::vector<bool> clips;
};

struct GraphCase {
  std::string name;
  int master;             // the project's master volume, percent
  int masterBusGain;      // Q15 gain of the master bus (unity in the program)
  bool loud;              // every instrument at full volume: the sum clips
  int channels;           // channels with a chain, from 0
  std::vector<int> muted; // channels muted from tick 40 to tick 100
};

void PrintTo(const GraphCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<fixtures::SampleFile> Samples() {
  std::vector<fixtures::SampleFile> files(5);
  files[0] = {"a_saw.wav", fixtures::Saw(5000, 90, 30000), 1, 44100, 16};
  files[1] = {"b_square.wav", fixtures::Square(4000, 60, 32000), 1, 22050, 16};
  files[2] = {"c_noise.wav", fixtures::Noise(6000, 9, false), 1, 44100, 16};
  files[3] = {"d_stereo.wav",
              fixtures::Stereo(fixtures::Saw(4000, 70, 28000), fixtures::Square(4000, 45, 26000)),
              2, 32000, 16};
  files[4] = {"e_sine.wav", fixtures::Sine(8000, 100.5, 32000), 1, 44100, 16};
  return files;
}

void BuildSong(PlayerRig& rig, const GraphCase& c) {
  fixtures::SongWriter song = rig.Song();
  song.ProjectParam("master", c.master);
  const int pans[] = {0x7F, 0x00, 0xFE, 0x40, 0xC0, 0x7F, 0x20, 0x90};
  for (int instrument = 0; instrument < 5; instrument++) {
    song.Param(instrument, "loopmode", "loop")
        .Param(instrument, "volume", c.loud ? 0xFF : 0x90)
        .Param(instrument, "pan", pans[instrument]);
  }
  song.Param(2, "filter cut", 0x70).Param(2, "filter res", 0x60);
  song.Param(4, "feedback mix", 0x50).Param(4, "feedback tune", 0x20);
  for (int channel = 0; channel < c.channels; channel++) {
    song.Cell(0, channel, channel).ChainRow(channel, 0, channel);
    for (int step = 0; step < 16; step += 1 + channel % 3) {
      song.Step(channel, step, 48 + (channel * 5 + step * 7) % 30, channel % 5);
    }
  }
}

MixCapture Render(const GraphCase& c, bool reference) {
  PulledAudioOut* output = reference ? new ReferenceOut() : new PulledAudioOut();
  PlayerRig rig(Samples(), output);
  MixCapture capture(*output, reference);
  rig.SetSink(&capture);
  BuildSong(rig, c);
  MixBus* masterBus = MixerService::GetInstance()->GetMasterBus();
  masterBus->SetVolume(c.masterBusGain);
  rig.Start(Player::PM_SONG, false);
  for (int tick = 0; tick < kTicks; tick++) {
    for (int channel : c.muted) {
      PlayerMixer::GetInstance()->SetChannelMute(channel, tick >= 40 && tick < 100);
    }
    rig.TickWithoutTrace();
  }
  masterBus->SetVolume(Q15::kOne);
  return capture;
}

class MixingGraphTest : public ::testing::TestWithParam<GraphCase> {};

TEST_P(MixingGraphTest, RendersTheBytesOfThePlainSum) {
  const GraphCase& c = GetParam();
  const MixCapture graph = Render(c, false);
  const MixCapture plain = Render(c, true);
  ASSERT_EQ(graph.sounding.size(), static_cast<size_t>(kTicks));
  EXPECT_EQ(graph.sounding, plain.sounding);
  ASSERT_EQ(graph.values.size(), plain.values.size());
  for (size_t i = 0; i < graph.values.size(); i++) {
    ASSERT_EQ(graph.values[i], plain.values[i]) << "graph value " << i;
  }
  ASSERT_EQ(graph.samples.size(), plain.samples.size());
  for (size_t i = 0; i < graph.samples.size(); i++) {
    ASSERT_EQ(graph.samples[i], plain.samples[i]) << "sample " << i;
  }
  EXPECT_EQ(graph.clips, plain.clips);
  // The song does sound, and the loud cases do reach the clipping the test is about.
  EXPECT_GT(std::count(graph.sounding.begin(), graph.sounding.end(), true), kTicks / 2);
  if (c.loud) {
    EXPECT_GT(std::count(graph.clips.begin(), graph.clips.end(), true), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, MixingGraphTest,
    ::testing::Values(
        GraphCase{"eight channels at master 100", 100, Q15::kOne, false, 8, {}},
        GraphCase{"master 37 with two channels muted for a while", 37, Q15::kOne, false, 8, {1, 6}},
        GraphCase{"loud channels clipping at master 100", 100, Q15::kOne, true, 8, {3}},
        GraphCase{"master 200, above unity, loud", 200, Q15::kOne, true, 8, {}},
        GraphCase{"master bus below unity too", 80, 0x5000, true, 8, {0, 7}},
        GraphCase{"one channel", 100, Q15::kOne, false, 1, {}},
        GraphCase{"three channels, all muted for a while", 150, 0x9000, true, 3, {0, 1, 2}}),
    [](const ::testing::TestParamInfo<GraphCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
          ch = '_';
        }
      }
      return name;
    });

} // namespace
