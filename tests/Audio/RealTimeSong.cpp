// The real-time tests' project. Main thread.
#include "RealTimeSong.h"

#include "Model/Persistency/PersistencyService.h"
#include "ProjectFixtures.h"

#include <memory>
#include <vector>

namespace realtimetest {

namespace {

// Instruments 0-4 get these samples (the pool sorts them by name).
enum { kSaw = 0, kSquare8 = 1, kNoise = 2, kStereo = 3, kSine = 4 };

std::vector<fixtures::SampleFile> Samples() {
  std::vector<fixtures::SampleFile> files(5);
  files[0] = {"a_saw.wav", fixtures::Saw(6000, 90, 12000), 1, 44100, 16};
  files[1] = {"b_square8.wav", fixtures::Square(3000, 50, 10000), 1, 22050, 8};
  files[2] = {"c_noise.wav", fixtures::Noise(4000, 5), 1, 44100, 16};
  files[3] = {"d_stereo.wav",
              fixtures::Stereo(fixtures::Saw(3000, 77, 9000), fixtures::Square(3000, 41, 7000)), 2,
              32000, 16};
  files[4] = {"e_sine.wav", fixtures::Sine(8000, 120.3, 20000), 1, 44100, 16};
  return files;
}

void Notes(fixtures::SongWriter& song, int phrase, int instrument, const std::vector<int>& notes) {
  for (size_t step = 0; step < notes.size(); step++) {
    if (notes[step] >= 0) {
      song.Step(phrase, static_cast<int>(step), notes[step], instrument);
    }
  }
}

void WriteSong(fixtures::SongWriter& song) {
  song.ProjectParam("tempo", 138);
  song.Groove(1, {4, 2});

  // Channel 0: a looped saw with a table, two song rows, the second chain transposed down.
  song.Param(kSaw, "loopmode", "loop").Param(kSaw, "table", 1);
  song.TableCommand(1, 0, 0, "VOLM", 0x0060).TableCommand(1, 1, 1, "ARPG", 0x0370);
  song.TableCommand(1, 3, 2, "IRTG", 0x000C).TableCommand(1, 5, 0, "HOP ", 0x0300);
  song.Cell(0, 0, 0).ChainRow(0, 0, 0).ChainRow(0, 1, 1, 5);
  song.Cell(1, 0, 1).ChainRow(1, 0, 0, 0xF4);
  Notes(song, 0, kSaw, {60, -1, 67, -1, 72, -1, -1, 55, 60, -1, 62, -1, 64, -1, 65});
  song.Command(0, 4, 0, "PTCH", 0x0405).Command(0, 8, 1, "DLAY", 0x0002);
  Notes(song, 1, kSaw, {48, -1, -1, 51, -1, -1, 55, -1, -1, 58});
  song.Command(1, 6, 0, "TMPO", 0x00A0).Command(1, 9, 0, "HOP ", 0x000C);

  // Channel 1: an 8-bit square at 22050 Hz without interpolation, on a groove, with kills.
  song.Param(kSquare8, "loopmode", "loop").Param(kSquare8, "loopstart", 1000);
  song.Param(kSquare8, "interpol", "none");
  song.Cell(0, 1, 2).ChainRow(2, 0, 2);
  song.Cell(1, 1, 3).ChainRow(3, 0, 2, 7);
  Notes(song, 2, kSquare8, {36, -1, 43, 36, -1, 48, -1, 41, 36, -1, 43});
  song.Command(2, 0, 0, "GROV", 0x0001).Command(2, 2, 0, "KILL", 0x0003);

  // Channel 2: a one-shot noise burst with filter slides and volume.
  song.Param(kNoise, "loopmode", "none").Param(kNoise, "filter cut", 0xF0);
  song.Param(kNoise, "filter res", 0x60);
  song.Cell(0, 2, 4).ChainRow(4, 0, 4);
  song.Cell(1, 2, 5).ChainRow(5, 0, 4);
  Notes(song, 4, kNoise, {60, -1, -1, -1, 72, -1, -1, -1, 60, -1, 66, -1, 60});
  song.Command(4, 0, 0, "FCUT", 0x0230).Command(4, 4, 1, "VOLM", 0x0240);

  // Channel 3: a stereo sample at 32000 Hz in ping pong, with a play offset.
  song.Param(kStereo, "loopmode", "ping pong").Param(kStereo, "loopstart", 500);
  song.Param(kStereo, "end", 2900).Param(kStereo, "pan", 0x30);
  song.Cell(0, 3, 6).ChainRow(6, 0, 6);
  song.Cell(1, 3, 7).ChainRow(7, 0, 6, 3);
  Notes(song, 6, kStereo, {48, -1, -1, -1, -1, -1, 55, -1, -1, -1, 52});
  song.Command(6, 3, 0, "PLOF", 0x4000).Command(6, 10, 0, "TMPO", 0x0082);

  // Channel 4: a sine through the resonant filter with feedback.
  song.Param(kSine, "loopmode", "loop").Param(kSine, "filter cut", 0x60);
  song.Param(kSine, "filter res", 0xC0).Param(kSine, "feedback mix", 0x60);
  song.Param(kSine, "feedback tune", 0x20);
  song.Cell(0, 4, 8).ChainRow(8, 0, 8);
  song.Cell(1, 4, 9).ChainRow(9, 0, 8, 0xFE);
  Notes(song, 8, kSine, {55, -1, -1, -1, 58, -1, -1, -1, 62, -1, -1, -1, 60});
  song.Command(8, 2, 0, "FBMX", 0x04F0).Command(8, 6, 1, "PAN ", 0x02FE);
}

} // namespace

bool WriteRealTimeSong(const std::string& folder) {
  if (!fixtures::WriteProjectFolder(folder, Samples())) {
    return false;
  }
  std::unique_ptr<Project> project = fixtures::OpenProject(folder);
  if (project == nullptr) {
    return false;
  }
  fixtures::SongWriter song(*project);
  WriteSong(song);
  const Result saved = PersistencyService::GetInstance()->Save();
  fixtures::CloseProject(project);
  return !saved.Failed();
}

} // namespace realtimetest
