// mofu-render: renders a project folder's song to WAV files without a sound device, as fast
// as the machine allows. The project loads through the program's own loading function, the
// song starts from row 0 as START in the song view does, and ticks are pulled one by one.
// Everything runs on the main thread; a render with a tail after a song that ends by itself
// finds that end first in a child process (see FindEnd).
#include "RenderOptions.h"

#include "Audio/Audio.h"
#include "Audio/MixerService.h"
#include "Audio/PlayerMixer.h"
#include "Audio/PulledAudioOut.h"
#include "Audio/WavFileWriter.h"
#include "Model/Project/ProjectLoader.h"
#include "Model/Project/SyncMaster.h"
#include "Model/Samples/SamplePool.h"
#include "Platform/Posix/UnixFileSystem.h"
#include "Platform/Posix/UnixSystem.h"
#include "Player/Player.h"
#include "System/CommandLine.h"
#include "System/Config.h"
#include "System/Console/Trace.h"
#include "System/FileSystem/Path.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The signal that asked the render to end, 0 while none did.
volatile std::sig_atomic_t gSignal = 0;

void OnSignal(int number) {
  gSignal = number;
}

const char* SignalName(int number) {
  return number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : "a signal";
}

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

void Say(const std::string& message) {
  std::fprintf(stderr, "mofu-render: %s\n", message.c_str());
}

int Fail(const std::string& message) {
  Say(message);
  return CommandLine::kExitFailed;
}

// How the render ends, worked out from the options (and from a first pass when one ran).
struct Plan {
  // The stop rule decides where the song ends: the passes, STOP, no channel playing.
  bool ruleEnds = true;
  int loops = 1;
  long exactTicks = -1;
  // Frames of the song part at most: the exact length of --seconds, else the safety limit.
  int64_t frameCap = kSafetyFrames;
  bool exactFrames = false;
  // The tick at which the stop rule ended the first pass, and why.
  long endTick = -1;
  StopReason endReason = StopReason::kEndOfSong;
  int64_t tailFrames = 0;
};

struct Outcome {
  StopReason reason = StopReason::kEndOfSong;
  // The song part, before the tail.
  int64_t songFrames = 0;
  long songTicks = 0;
  // In a render of exact length: where the song stopped playing by itself, if it did.
  long stoppedTick = -1;
  int64_t stoppedFrames = 0;
  StopReason stoppedReason = StopReason::kStop;
};

// Looks at the player after its step of each tick, before the graph renders the tick. It
// notes where the song stops playing and, while the stop rule decides the end, ends the render
// there: the tick that ends it is then not written.
class StopWatcher : public AudioEventObserver {
public:
  StopWatcher(const Plan& plan, MixdownSink& sink, const std::vector<WavFileWriter*>& writers)
      : plan_(plan), sink_(sink), writers_(writers) {}

  void OnNotify(const AudioEvent& event) override {
    (void)event;
    if (!active_ || ended_) {
      return;
    }
    Player* player = Player::GetInstance();
    PlayerMixer* mixer = PlayerMixer::GetInstance();
    ChannelPass channels[SONG_CHANNEL_COUNT];
    bool anyPlaying = false;
    for (int i = 0; i < SONG_CHANNEL_COUNT; i++) {
      channels[i] = ChannelPass{mixer->IsChannelPlaying(i), player->GetLoopCount(i)};
      anyPlaying = anyPlaying || channels[i].playing;
    }
    bool stopped = true;
    StopReason reason = StopReason::kStop;
    if (!player->IsRunning()) {
      reason = StopReason::kStop;
    } else if (!anyPlaying) {
      reason = sink_.GetTicks() == 0 ? StopReason::kEmpty : StopReason::kAllStopped;
    } else {
      stopped = false;
      reason = StopReason::kEndOfSong;
    }
    if (stopped && stoppedTick_ < 0) {
      stoppedTick_ = sink_.GetTicks();
      stoppedFrames_ = sink_.GetFrames();
      stoppedReason_ = reason;
    }
    if (!plan_.ruleEnds || !(stopped || PassesComplete(channels, plan_.loops))) {
      return;
    }
    ended_ = true;
    reason_ = reason;
    sink_.Discard();
    // The other files end before this tick too.
    for (WavFileWriter* writer : writers_) {
      writer->SetFrameLimit(writer->GetFramesWritten());
    }
  }

  // Off during the tail, when the sequencer is held.
  void SetActive(bool active) { active_ = active; }
  bool Ended() const { return ended_; }
  StopReason Reason() const { return reason_; }
  long StoppedTick() const { return stoppedTick_; }
  int64_t StoppedFrames() const { return stoppedFrames_; }
  StopReason StoppedReason() const { return stoppedReason_; }

private:
  const Plan& plan_;
  MixdownSink& sink_;
  const std::vector<WavFileWriter*>& writers_;
  bool active_ = true;
  bool ended_ = false;
  StopReason reason_ = StopReason::kEndOfSong;
  long stoppedTick_ = -1;
  int64_t stoppedFrames_ = 0;
  StopReason stoppedReason_ = StopReason::kStop;
};

void ShowProgress(const MixdownSink& sink, int64_t totalFrames) {
  const double seconds = static_cast<double>(sink.GetFrames()) / kRate;
  const double fraction =
      totalFrames > 0 ? static_cast<double>(sink.GetFrames()) / static_cast<double>(totalFrames)
                      : -1.0;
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

// Everything a pass needs, set up once in main.
struct Session {
  PulledAudioOut* out = nullptr;
  Player* player = nullptr;
  PlayerMixer* mixer = nullptr;
};

// Starts the song from row 00 and pulls ticks until the plan says the render is complete.
// Writers are the files other than the sink's own, whose frame limits follow the plan.
Outcome RunTicks(Session& session, const Plan& plan, MixdownSink& sink,
                 const std::vector<WavFileWriter*>& writers, bool progress) {
  StopWatcher watcher(plan, sink, writers);
  // Notified after the player, before the graph renders the tick.
  session.mixer->AddObserver(watcher);
  int64_t limit = plan.frameCap + plan.tailFrames;
  sink.SetFrameLimit(limit);
  for (WavFileWriter* writer : writers) {
    writer->SetFrameLimit(limit);
  }
  const int64_t expected = plan.exactFrames ? limit : -1;

  session.player->Start(Player::PM_SONG, Player::StartPoint{});

  Outcome outcome;
  bool songOver = false;
  for (long tick = 0;; tick++) {
    if (gSignal != 0) {
      outcome.reason = StopReason::kInterrupted;
      if (!songOver) {
        outcome.songFrames = sink.GetFrames();
        outcome.songTicks = sink.GetTicks();
      }
      break;
    }
    if (!songOver) {
      bool over = true;
      if (plan.exactTicks >= 0 && sink.GetTicks() >= plan.exactTicks) {
        outcome.reason = StopReason::kTickLimit;
      } else if (plan.endTick >= 0 && sink.GetTicks() >= plan.endTick) {
        outcome.reason = plan.endReason;
      } else if (sink.GetFrames() >= plan.frameCap) {
        outcome.reason = plan.exactFrames ? StopReason::kTimeLimit : StopReason::kSafetyLimit;
      } else {
        over = false;
      }
      if (over) {
        songOver = true;
        outcome.songFrames = std::min(sink.GetFrames(), plan.frameCap);
        outcome.songTicks = sink.GetTicks();
        if (plan.tailFrames == 0) {
          break;
        }
        // The tail: the sequencer is held (no step, command, table or kill runs, so no note
        // starts), the voices and the feedback line go on, and the tick clock keeps counting
        // so that slides and arpeggios keep their pace.
        limit = outcome.songFrames + plan.tailFrames;
        sink.SetFrameLimit(limit);
        for (WavFileWriter* writer : writers) {
          writer->SetFrameLimit(limit);
        }
        session.mixer->Lock();
        session.mixer->RemoveObserver(*session.player);
        session.mixer->Unlock();
        watcher.SetActive(false);
      }
    }
    if (songOver) {
      if (sink.GetFrames() >= limit) {
        break;
      }
      SyncMaster::GetInstance()->NextTick();
    }
    if (session.out->RenderTick() <= 0) {
      break;
    }
    if (watcher.Ended()) {
      outcome.reason = watcher.Reason();
      outcome.songFrames = sink.GetFrames();
      outcome.songTicks = sink.GetTicks();
      break;
    }
    if (progress && tick % 256 == 255) {
      ShowProgress(sink, expected);
    }
  }
  sink.Flush();
  outcome.stoppedTick = watcher.StoppedTick();
  outcome.stoppedFrames = watcher.StoppedFrames();
  outcome.stoppedReason = watcher.StoppedReason();
  session.player->Stop();
  session.mixer->RemoveObserver(watcher);
  return outcome;
}

// The tick at which the song ends by itself, found by rendering it once in a child process
// that starts from exactly the state the real render starts from; the real render can then
// hold the sequencer before that tick, where the song would start its next pass or stop its
// voices. False when the first pass could not run or was interrupted.
bool FindEnd(Session& session, Plan& plan) {
  std::fflush(stdout);
  std::fflush(stderr);
  int channel[2];
  if (pipe(channel) != 0) {
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    close(channel[0]);
    close(channel[1]);
    return false;
  }
  struct Report {
    long tick;
    int reason;
  };
  if (child == 0) {
    close(channel[0]);
    MixdownSink sink(nullptr);
    session.out->SetSink(&sink);
    Plan first = plan;
    first.tailFrames = 0;
    Outcome outcome = RunTicks(session, first, sink, {}, false);
    Report report{outcome.songTicks, static_cast<int>(outcome.reason)};
    const bool sent = write(channel[1], &report, sizeof(report)) == sizeof(report);
    // No destructor, no buffered output and no exit handler of the parent runs here.
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  Report report{};
  size_t received = 0;
  while (received < sizeof(report)) {
    const ssize_t n =
        read(channel[0], reinterpret_cast<char*>(&report) + received, sizeof(report) - received);
    if (n > 0) {
      received += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR && gSignal == 0) {
      continue;
    } else {
      break;
    }
  }
  close(channel[0]);
  if (received < sizeof(report)) {
    kill(child, SIGTERM);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (received < sizeof(report) || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      report.reason == static_cast<int>(StopReason::kInterrupted)) {
    return false;
  }
  plan.ruleEnds = false;
  plan.endTick = report.tick;
  plan.endReason = static_cast<StopReason>(report.reason);
  return true;
}

std::string Plural(long count, const std::string& word) {
  const char* ending = count == 1 ? "" : word.back() == 's' ? "es" : "s";
  return std::to_string(count) + " " + word + ending;
}

std::string DescribeEnd(const RenderOptions& options, const Outcome& outcome) {
  std::string text = StopReasonText(outcome.reason);
  char seconds[32];
  switch (outcome.reason) {
  case StopReason::kEndOfSong:
    text += " after " + Plural(options.loops, "pass");
    break;
  case StopReason::kTickLimit:
    text += " (" + Plural(options.ticks, "tick") + ")";
    break;
  case StopReason::kTimeLimit:
    std::snprintf(seconds, sizeof(seconds), " (%.3f s)", options.seconds);
    text += seconds;
    break;
  default:
    break;
  }
  // (A song that never played gets a warning of its own.)
  if (options.HasExactLength() && outcome.stoppedTick > 0 &&
      outcome.stoppedTick < outcome.songTicks) {
    text += "; the song stopped at " + FormatDuration(outcome.stoppedFrames) + " (" +
            StopReasonText(outcome.stoppedReason) + ")";
  }
  if (options.tail > 0.0 && outcome.reason != StopReason::kInterrupted) {
    std::snprintf(seconds, sizeof(seconds), "%.3f s", options.tail);
    text += std::string(", then a ") + seconds + " tail";
  }
  return text;
}

} // namespace

int main(int argc, char** argv) {
  RenderOptions options;
  int exitCode = 0;
  if (!ParseRenderOptions(argc, argv, options, exitCode)) {
    return exitCode;
  }

  // From here on an interrupt ends the render where it is, and every file is completed or
  // removed: the loop below looks at the signal between ticks.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  QuietLogger logger;
  Trace::GetInstance()->SetLogger(&logger);
  System::Install(new UnixSystem());
  FileSystem::Install(new UnixFileSystem());
  Path::SetAlias("bin", ".");
  Path::SetAlias("root", ".");
  // The configuration comes from the command line only. The device is never used: the render
  // mode is forced to playback through the pulled output, whatever the keys say.
  {
    std::vector<std::string> words = {"mofu-render"};
    words.insert(words.end(), options.keys.begin(), options.keys.end());
    words.push_back("RENDER=NONE");
    std::vector<char*> arguments;
    for (std::string& word : words) {
      arguments.push_back(&word[0]);
    }
    Config::GetInstance()->ProcessArguments(static_cast<int>(arguments.size()), arguments.data());
  }

  FileSystem* fs = FileSystem::GetInstance();
  if (fs->GetFileType(options.folder.c_str()) != FT_DIR) {
    return Fail("no project folder at " + options.folder);
  }
  const std::string saveFile = options.folder + "/mofusav.dat";
  if (fs->GetFileType(saveFile.c_str()) != FT_FILE) {
    return Fail("no save file mofusav.dat in " + options.folder);
  }

  // Where the files go, checked before anything loads.
  std::string mixdownPath;
  std::string outFolder = options.folder;
  if (options.split) {
    if (!options.out.empty()) {
      outFolder = options.out;
      if (fs->GetFileType(outFolder.c_str()) != FT_DIR) {
        return Fail("no output folder at " + outFolder);
      }
    }
    const std::string refusal = RefuseProjectFile(options.folder, outFolder, true);
    if (!refusal.empty()) {
      return Fail("refusing to write there: " + refusal);
    }
  } else if (!options.ToStandardOutput()) {
    mixdownPath = options.out.empty() ? options.folder + "/mixdown.wav" : options.out;
    if (fs->GetFileType(mixdownPath.c_str()) == FT_DIR) {
      return Fail(mixdownPath + " is a folder; --out names the mixdown file");
    }
    const std::string refusal = RefuseProjectFile(options.folder, mixdownPath, false);
    if (!refusal.empty()) {
      return Fail("refusing to write there: " + refusal);
    }
  }

  ProjectLoader::Outcome loaded = ProjectLoader::Load(Path(options.folder));
  if (loaded.result.Failed() || loaded.project == nullptr) {
    return Fail(loaded.result.GetMessage());
  }
  Project* project = loaded.project.get();

  // Samples that did not load make their instruments silent: each is named with its reason.
  const std::vector<SampleLoadFailure> failures = SamplePool::GetInstance()->GetLoadFailures();
  for (const SampleLoadFailure& failure : failures) {
    Say("sample " + failure.name + " did not load: " + failure.reason);
  }
  if (options.strict && !failures.empty()) {
    ProjectLoader::Close(loaded.project);
    return Fail("nothing rendered: " + Plural(static_cast<long>(failures.size()), "sample") +
                " did not load (--strict)");
  }

  // Output files, created before anything renders so that an unwritable place fails early.
  std::unique_ptr<WavFileWriter> mixdown;
  std::vector<std::unique_ptr<WavFileWriter>> channels;
  if (options.split) {
    for (int bus = 0; bus < 8; bus++) {
      const std::string path = outFolder + "/channel" + std::to_string(bus) + ".wav";
      channels.push_back(std::make_unique<WavFileWriter>(Path(path), options.format));
      if (!channels.back()->IsOpen()) {
        // The files already begun are dropped, not completed over earlier ones.
        for (auto& writer : channels) {
          writer->Discard();
        }
        ProjectLoader::Close(loaded.project);
        return Fail("cannot write " + path);
      }
    }
  } else if (options.ToStandardOutput()) {
    mixdown = std::make_unique<WavFileWriter>(new UnixFile(stdout, true), "standard output",
                                              options.format);
  } else {
    mixdown = std::make_unique<WavFileWriter>(Path(mixdownPath), options.format);
    if (!mixdown->IsOpen()) {
      ProjectLoader::Close(loaded.project);
      return Fail("cannot write " + mixdownPath);
    }
  }

  Audio audio{AudioSettings{}};
  auto* out = new PulledAudioOut();
  audio.Insert(out);
  Audio::Install(&audio);

  Session session;
  session.out = out;
  session.player = Player::GetInstance();
  if (!session.player->Init(project)) {
    for (auto& writer : channels) {
      writer->Discard();
    }
    if (mixdown != nullptr) {
      mixdown->Discard();
    }
    ProjectLoader::Close(loaded.project);
    return Fail("the mixing graph could not be opened");
  }
  session.mixer = PlayerMixer::GetInstance();
  MixerService* service = MixerService::GetInstance();

  Plan plan;
  plan.loops = options.loops;
  plan.tailFrames = SecondsToFrames(options.tail);
  if (options.ticks >= 0) {
    plan.ruleEnds = false;
    plan.exactTicks = options.ticks;
  } else if (options.seconds >= 0.0) {
    plan.ruleEnds = false;
    plan.exactFrames = true;
    plan.frameCap = SecondsToFrames(options.seconds);
  }
  bool firstPassFailed = false;
  if (plan.ruleEnds && plan.tailFrames > 0) {
    firstPassFailed = !FindEnd(session, plan);
  }

  Outcome outcome;
  const bool terminal = !options.quiet && isatty(fileno(stderr));
  const auto started = std::chrono::steady_clock::now();
  MixdownSink sink(options.format == WavFormat::kPcm16 ? mixdown.get() : nullptr);
  std::vector<WavFileWriter*> writers;
  if (!firstPassFailed) {
    if (mixdown != nullptr && options.format != WavFormat::kPcm16) {
      // Wider formats take the output's own graph values, before the 16-bit conversion.
      writers.push_back(mixdown.get());
      out->StartRendering(std::move(mixdown));
    }
    for (int bus = 0; bus < static_cast<int>(channels.size()); bus++) {
      writers.push_back(channels[bus].get());
      service->GetBus(bus)->StartRendering(std::move(channels[bus]));
    }
    out->SetSink(&sink);
    outcome = RunTicks(session, plan, sink, writers, terminal);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (terminal) {
    std::fprintf(stderr, "\r%60s\r", "");
  }

  // Every writer is closed (and its file finished) before anything is kept: a failed close is
  // a failed render, and no file replaces its target unless all of them were written.
  std::vector<std::unique_ptr<WavFileWriter>> files;
  if (std::unique_ptr<WavFileWriter> writer = out->ReleaseWriter()) {
    files.push_back(std::move(writer));
  }
  for (int bus = 0; bus < 8; bus++) {
    if (std::unique_ptr<WavFileWriter> writer = service->GetBus(bus)->ReleaseWriter()) {
      files.push_back(std::move(writer));
    }
  }
  if (mixdown != nullptr) {
    files.push_back(std::move(mixdown));
  }
  for (auto& writer : channels) {
    if (writer != nullptr) {
      files.push_back(std::move(writer));
    }
  }
  // Interrupted before the first tick: nothing to keep, and earlier files stay.
  const bool nothingRendered =
      firstPassFailed || (outcome.reason == StopReason::kInterrupted && sink.GetTicks() == 0);
  bool written = !nothingRendered;
  for (auto& file : files) {
    written = file->Finish() && written;
  }
  for (auto& file : files) {
    if (written) {
      written = file->Commit() && written;
    } else {
      file->Discard();
    }
  }
  files.clear();

  session.player->Close();
  ProjectLoader::Close(loaded.project);
  Audio::Install(nullptr);

  if (nothingRendered) {
    if (gSignal != 0) {
      Say(std::string("interrupted by ") + SignalName(gSignal) + " before anything was written");
      return kExitSignalBase + gSignal;
    }
    return Fail("the song's end could not be found (the first pass failed)");
  }
  if (!written) {
    for (const std::string& line : logger.errors) {
      Say(line.compare(0, 10, "[*ERROR*] ") == 0 ? line.substr(10) : line);
    }
    return Fail("the output could not be written completely; earlier files were left as they "
                "were");
  }
  const std::string summary = FormatSummary(sink.GetFrames(), sink.GetTicks(), sink.GetPeak(),
                                            sink.GetClippedTicks(), wall) +
                              "; ended: " + DescribeEnd(options, outcome);
  std::fprintf(options.ToStandardOutput() ? stderr : stdout, "%s\n", summary.c_str());
  Trace::GetInstance()->SetLogger(nullptr);
  // Nothing to hear is not a failure, but it is worth a word.
  const bool atOnce = outcome.songTicks == 0 || outcome.stoppedTick == 0;
  const StopReason why = outcome.songTicks == 0 ? outcome.reason : outcome.stoppedReason;
  if (atOnce && outcome.reason != StopReason::kInterrupted) {
    Say(why == StopReason::kStop ? "warning: the song stops on its first step"
                                 : "warning: the song is empty: nothing plays from row 00");
  }
  if (outcome.reason == StopReason::kInterrupted) {
    Say(std::string("interrupted by ") + SignalName(gSignal) + " after " +
        FormatDuration(sink.GetFrames()) + "; the files hold what was rendered");
    return kExitSignalBase + gSignal;
  }
  return failures.empty() ? CommandLine::kExitOk : kExitSamplesFailed;
}
