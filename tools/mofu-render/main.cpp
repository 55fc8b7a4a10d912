// mofu-render: renders a project folder's song to WAV files without a sound device, as fast
// as the machine allows. The project loads through the program's own loading function, the
// song starts from row 0 as START in the song view does, and ticks are pulled one by one.
// Everything runs on the main thread.
#include "RenderOptions.h"

#include "Audio/Audio.h"
#include "Audio/MixerService.h"
#include "Audio/PlayerMixer.h"
#include "Audio/PulledAudioOut.h"
#include "Audio/WavFileWriter.h"
#include "Model/Project/ProjectLoader.h"
#include "Platform/QZSDLSystem.h"
#include "Platform/UnixFileSystem.h"
#include "Player/Player.h"
#include "System/Config.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Keeps the log off the terminal: error lines are kept and shown only when the render fails.
class QuietLogger : public Trace::Logger {
public:
  void AddLine(const char* line) override {
    if (std::strncmp(line, "[*ERROR*]", 9) == 0 && errors.size() < 20) {
      errors.push_back(line);
    }
  }
  std::vector<std::string> errors;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "mofu-render: %s\n", message.c_str());
  return 1;
}

// Decides after the player's step of each tick, before the graph renders it, whether the
// render ends here; the tick that ends it is then not written.
class StopWatcher : public AudioEventObserver {
public:
  StopWatcher(const RenderOptions& options, MixdownSink& sink) : options_(options), sink_(sink) {}

  void OnNotify(const AudioEvent& event) override {
    (void)event;
    if (done_) {
      return;
    }
    Player* player = Player::GetInstance();
    PlayerMixer* mixer = PlayerMixer::GetInstance();
    ChannelPass channels[SONG_CHANNEL_COUNT];
    for (int i = 0; i < SONG_CHANNEL_COUNT; i++) {
      channels[i] = ChannelPass{mixer->IsChannelPlaying(i), player->GetLoopCount(i)};
    }
    const char* reason = nullptr;
    if (!player->IsRunning()) {
      reason = "stopped";
    } else if (PassesComplete(channels, options_.loops)) {
      reason = "end of song";
    } else if (options_.ticks >= 0 && sink_.GetTicks() >= options_.ticks) {
      reason = "tick limit";
    } else if (options_.seconds >= 0.0 &&
               static_cast<double>(sink_.GetFrames()) >= options_.seconds * 44100.0) {
      reason = "time limit";
    } else if (sink_.GetFrames() >= kSafetyFrames) {
      reason = "safety limit";
    }
    if (reason != nullptr) {
      done_ = true;
      reason_ = reason;
      sink_.Discard();
      // The channel files end before this tick too.
      MixerService::GetInstance()->EnableRendering(false);
      for (int bus = 0; bus < 8; bus++) {
        MixerService::GetInstance()->GetBus(bus)->EnableRendering(false);
      }
    }
  }

  bool Done() const { return done_; }
  const char* Reason() const { return reason_; }

  // Two hours: a song that neither stops nor loops would otherwise render forever.
  static constexpr int64_t kSafetyFrames = 2LL * 3600 * 44100;

private:
  const RenderOptions& options_;
  MixdownSink& sink_;
  bool done_ = false;
  const char* reason_ = "";
};

void ShowProgress(const MixdownSink& sink, const RenderOptions& options) {
  const double seconds = static_cast<double>(sink.GetFrames()) / 44100.0;
  double fraction = -1.0;
  if (options.ticks > 0) {
    fraction = static_cast<double>(sink.GetTicks()) / static_cast<double>(options.ticks);
  } else if (options.seconds > 0.0) {
    fraction = seconds / options.seconds;
  }
  char bar[33];
  const int width = 30;
  const int filled = fraction >= 0.0 ? static_cast<int>(fraction * width + 0.5)
                                     : static_cast<int>(sink.GetTicks() / 24 % (width + 1));
  for (int i = 0; i < width; i++) {
    bar[i] = fraction >= 0.0 ? (i < filled ? '=' : ' ') : (i == filled ? '>' : '.');
  }
  bar[width] = 0;
  std::fprintf(stderr, "\r[%s] %d:%04.1f", bar, static_cast<int>(seconds) / 60,
               seconds - 60 * (static_cast<int>(seconds) / 60));
  std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv) {
  RenderOptions options;
  std::string error;
  if (!ParseRenderOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "mofu-render: %s\n%s\n", error.c_str(), RenderUsage());
    return 2;
  }

  QuietLogger logger;
  Trace::GetInstance()->SetLogger(&logger);
  System::Install(new QZSDLSystem());
  FileSystem::Install(new UnixFileSystem());
  Path::SetAlias("bin", ".");
  Path::SetAlias("root", ".");
  // The device is never used: the render mode is forced to playback through the pulled output,
  // whatever a configuration file beside the renderer says.
  char program[] = "mofu-render";
  char renderKey[] = "RENDER=NONE";
  char* configArguments[] = {program, renderKey};
  Config::GetInstance()->ProcessArguments(2, configArguments);

  FileSystem* fs = FileSystem::GetInstance();
  if (fs->GetFileType(options.folder.c_str()) != FT_DIR) {
    return Fail("no project folder at " + options.folder);
  }
  const std::string saveFile = options.folder + "/mofusav.dat";
  if (fs->GetFileType(saveFile.c_str()) != FT_FILE) {
    return Fail("no save file mofusav.dat in " + options.folder);
  }

  ProjectLoader::Outcome loaded = ProjectLoader::Load(Path(options.folder));
  if (loaded.result.Failed() || loaded.project == nullptr) {
    return Fail(loaded.result.GetMessage());
  }
  Project* project = loaded.project.get();

  // Output files, opened before anything renders so that an unwritable place fails early.
  std::unique_ptr<WavFileWriter> mixdown;
  std::string outFolder = options.folder;
  if (options.split) {
    if (!options.out.empty()) {
      outFolder = options.out;
      if (fs->GetFileType(outFolder.c_str()) != FT_DIR) {
        ProjectLoader::Close(loaded.project);
        return Fail("no output folder at " + outFolder);
      }
    }
  } else {
    const std::string path = options.out.empty() ? options.folder + "/mixdown.wav" : options.out;
    mixdown = std::make_unique<WavFileWriter>(Path(path));
    if (!mixdown->IsOpen()) {
      ProjectLoader::Close(loaded.project);
      return Fail("cannot write " + path);
    }
  }

  Audio audio{AudioSettings{}};
  auto* out = new PulledAudioOut();
  audio.Insert(out);
  Audio::Install(&audio);
  MixdownSink sink(mixdown.get());
  out->SetSink(&sink);

  Player* player = Player::GetInstance();
  if (!player->Init(project)) {
    ProjectLoader::Close(loaded.project);
    return Fail("the mixing graph could not be opened");
  }
  PlayerMixer* mixer = PlayerMixer::GetInstance();
  MixerService* service = MixerService::GetInstance();
  if (options.split) {
    for (int bus = 0; bus < 8; bus++) {
      const std::string path = outFolder + "/channel" + std::to_string(bus) + ".wav";
      service->GetBus(bus)->SetFileRenderer(path.c_str());
      service->GetBus(bus)->EnableRendering(true);
      if (!service->GetBus(bus)->GetWriter()->IsOpen()) {
        player->Close();
        ProjectLoader::Close(loaded.project);
        return Fail("cannot write " + path);
      }
    }
  }
  StopWatcher watcher(options, sink);
  // Notified after the player, before the graph renders the tick.
  mixer->AddObserver(watcher);

  player->Start(Player::PM_SONG, Player::StartPoint{});

  const bool terminal = !options.quiet && isatty(fileno(stderr));
  const auto started = std::chrono::steady_clock::now();
  long tick = 0;
  while (!watcher.Done()) {
    if (out->RenderTick() <= 0 && !watcher.Done()) {
      break;
    }
    if (terminal && ++tick % 256 == 0) {
      ShowProgress(sink, options);
    }
  }
  // The last gathered ticks are part of the render's time.
  sink.Flush();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  player->Stop();
  mixer->RemoveObserver(watcher);
  bool written = true;
  for (int bus = 0; bus < 8; bus++) {
    WavFileWriter* writer = service->GetBus(bus)->GetWriter();
    if (writer != nullptr && writer->Failed()) {
      written = false;
    }
    service->GetBus(bus)->EnableRendering(false);
  }
  if (mixdown != nullptr && !mixdown->Close()) {
    written = false;
  }
  player->Close();
  ProjectLoader::Close(loaded.project);
  Audio::Install(nullptr);
  if (terminal) {
    std::fprintf(stderr, "\r%60s\r", "");
  }
  if (!written) {
    for (const std::string& line : logger.errors) {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    return Fail("the output could not be written completely");
  }
  std::printf("%s\n", FormatSummary(sink.GetFrames(), sink.GetTicks(), sink.GetPeak(),
                                    sink.GetClippedTicks(), wall)
                          .c_str());
  Trace::GetInstance()->SetLogger(nullptr);
  return 0;
}
