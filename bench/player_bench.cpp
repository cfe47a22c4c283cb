// Measures our player engine against stock players on the same local MP3 128 kbps stream:
// time to first sound, pauses in the first seconds, CPU and peak memory while playing.
// Loopback only; every loop is bounded in count and time. Run it through bench/player-bench.
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drop_relay.h"
#include "engine_player.h"
#include "first_byte.h"
#include "proc_stats.h"
#include "sink_tap.h"
#include "tests/support/servers/child_process.h"
#include "tests/support/servers/station_server.h"

namespace {

using bench::Clock;
using bench::SinkTap;
using namespace std::chrono_literals;

// Defaults, changed by --starts, --observe and --play. starts is kept at least 1 and play at least
// 5 s. An observe of 0 or less turns off pause counting.
struct Options {
  int starts = 20;
  std::chrono::seconds observe{10};  // pauses are counted this long after the first sound
  std::chrono::seconds play{60};     // CPU and memory are measured over this much playing
};

// One player under test: how to start it on an address and how to stop it.
struct Subject {
  std::string name;
  std::string how;  // what the start time is measured from
  // Makes the player play `url`; it is called once per measured start.
  std::function<void(const std::string& url)> start;
  // Ends a start. For the running engine this only sends "stop", and the process stays up.
  std::function<void()> stop;
  // Gives -1 when no process is up. measure_load reads /proc figures for this pid.
  std::function<pid_t()> pid;
  // When the player itself said it plays (our engine only).
  std::function<std::optional<Clock::time_point>()> playing_since = [] { return std::nullopt; };
};

// The figures for one row of the report. A value of -1 in cpu_percent or peak_rss_mib means not
// measured and prints as a dash.
struct Figures {
  // Seconds from start() to the first sound, one entry per start that made sound.
  std::vector<double> first_sound_s;
  std::vector<double> playing_state_s;
  // Starts with no sound within 5 s. They count in the "of N" total but have no time.
  int no_sound = 0;
  int starts_with_pause = 0;
  std::vector<double> pause_ms;
  double cpu_percent = -1;
  double peak_rss_mib = -1;
};

// readlink does not add a terminating NUL, so the length it returns bounds the string. On failure
// a bare program name is used instead.
std::string self_exe() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("player_bench");
}

// `command -v` succeeds only if the name resolves, so players that are not installed are left out
// of the table.
bool have_program(const std::string& name) {
  return testsupport::run_program({"sh", "-c", "command -v " + name + " >/dev/null"}, 5s) == 0;
}

// Reads our engine's "state Playing NS" lines and keeps the first since the last reset.
struct PlayingWatcher {
  testsupport::ChildProcess* process = nullptr;
  std::optional<Clock::time_point> since;
  std::string pending;

  // Drains what is already buffered before clearing, so a Playing line from the previous start is
  // not taken for this one.
  void reset() {
    read();
    since.reset();
  }
  // Splits the output at '\n' and keeps an incomplete tail in pending for the next read. Only the
  // first Playing line since the last reset is kept. With no process it returns what it already
  // holds.
  std::optional<Clock::time_point> read() {
    if (process == nullptr) return since;
    pending += process->read_available();
    for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
      const std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      const std::string key = "state Playing ";
      // The child's nanoseconds become a Clock time point directly, which works because both
      // processes read the same monotonic clock.
      if (!since && line.starts_with(key))
        since = Clock::time_point(std::chrono::nanoseconds(std::stoll(line.substr(key.size()))));
    }
    return since;
  }
};

// ---------------------------------------------------------------- the players

// Our engine in a player process that stays up: each start is an address put into it.
Subject engine_put(const std::string& exe) {
  // The process and watcher live in shared_ptrs, so all four lambdas, and any copy of this
  // Subject, share one process and one watcher.
  auto process = std::make_shared<std::unique_ptr<testsupport::ChildProcess>>();
  auto watcher = std::make_shared<PlayingWatcher>();
  // The player process is started at the first start and kept for every later one.
  auto ensure = [=] {
    if (!*process) {
      *process = std::make_unique<testsupport::ChildProcess>(
          std::vector<std::string>{exe, "--engine-player"});
      watcher->process = process->get();
    }
  };
  return {"our engine",
          "address put into a running player",
          [=](const std::string& url) {
            ensure();
            watcher->reset();
            (*process)->write_stdin("open " + url + "\n");
          },
          [=] {
            if (*process) (*process)->write_stdin("stop\n");
          },
          [=] { return *process ? (*process)->pid() : -1; },
          [=] { return watcher->read(); }};
}

// A program started afresh for each start; the start time is its launch.
Subject launched(std::string name, std::function<std::vector<std::string>(const std::string&)> argv,
                 bool reports_playing = false) {
  // Shared like engine_put's state, but the process here is replaced on each start.
  auto process = std::make_shared<std::unique_ptr<testsupport::ChildProcess>>();
  auto watcher = std::make_shared<PlayingWatcher>();
  return {std::move(name),
          "program launch",
          [=](const std::string& url) {
            *process = std::make_unique<testsupport::ChildProcess>(argv(url));
            // Only a program that prints our engine's state lines is read for "Playing". Other
            // programs leave playing_since empty.
            watcher->process = reports_playing ? process->get() : nullptr;
            watcher->since.reset();
            watcher->pending.clear();
          },
          [=] {
            // Stopped with a 3 s bound, then dropped, so the next start launches a new process.
            if (*process) (*process)->stop(3s);
            watcher->process = nullptr;
            process->reset();
          },
          [=] { return *process ? (*process)->pid() : -1; },
          [=] { return watcher->read(); }};
}

// ---------------------------------------------------------------- measuring

bool tap_until(SinkTap& tap, const std::function<bool()>& done, Clock::duration timeout) {
  // Polls the tap in slices of at most 20 ms until done() holds, and returns false if the deadline
  // passes first. With a done() that is always false, this is a timed wait that keeps reading the
  // tap.
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    tap.poll(20ms);
  }
  return true;
}

// Waits for 300 ms of silence before a start so the onset cannot be the previous start's tail.
// After 10 s it goes ahead anyway with a note.
void wait_quiet(SinkTap& tap) {
  if (!tap_until(
          tap, [&] { return tap.silent_for(300ms); }, 10s))
    std::fprintf(stderr, "  (no silence before a start)\n");
}

double seconds_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// For each start: wait for silence, arm the tap, take t0 just before start(), then wait up to 5 s
// for the onset. First sound is onset minus t0, so it includes the process launch for launched
// players.
void measure_starts(SinkTap& tap, Subject& subject, const std::string& url, int starts,
                    std::chrono::seconds observe, Figures& figures) {
  for (int i = 0; i < starts; ++i) {
    wait_quiet(tap);
    tap.arm();
    const auto t0 = Clock::now();
    subject.start(url);
    if (!tap_until(
            tap, [&] { return tap.onset().has_value(); }, 5s)) {
      ++figures.no_sound;
      std::fprintf(stderr, "  %s start %d: no sound within 5 s\n", subject.name.c_str(), i + 1);
      subject.stop();
      continue;
    }
    const auto onset = *tap.onset();
    figures.first_sound_s.push_back(seconds_between(t0, onset));
    // Observation runs 100 ms past onset + observe, so a pause that begins just before the end can
    // reach 50 ms and be recorded.
    if (observe.count() > 0) {
      tap_until(
          tap, [&] { return Clock::now() >= onset + observe + 100ms; }, observe + 1s);
      const auto pauses = tap.pauses_within(observe);
      if (!pauses.empty()) ++figures.starts_with_pause;
      for (auto p : pauses)
        figures.pause_ms.push_back(static_cast<double>(p.count()));
    }
    // This is read after the observation, but it holds the first Playing line since the start, so
    // the wait does not shift it.
    if (auto playing = subject.playing_since())
      figures.playing_state_s.push_back(seconds_between(t0, *playing));
    std::fprintf(stderr, "  %s start %2d: first sound %.3f s\n", subject.name.c_str(), i + 1,
                 figures.first_sound_s.back());
    subject.stop();
  }
}

// One more start that is left playing. It waits 2 s past the onset, then samples CPU time at both
// ends of `play`: 0.6 s of CPU over 60 s gives 1%. Without an onset within 10 s, both figures stay
// -1.
void measure_load(SinkTap& tap, Subject& subject, const std::string& url, std::chrono::seconds play,
                  Figures& figures) {
  wait_quiet(tap);
  tap.arm();
  subject.start(url);
  if (tap_until(
          tap, [&] { return tap.onset().has_value(); }, 10s)) {
    // Past the start-up work: what it costs to keep playing.
    tap_until(
        tap, [] { return false; }, 2s);
    const pid_t pid = subject.pid();
    const double cpu0 = bench::cpu_seconds(pid);
    const auto t0 = Clock::now();
    tap_until(
        tap, [] { return false; }, play);
    const double cpu1 = bench::cpu_seconds(pid);
    figures.cpu_percent = 100.0 * (cpu1 - cpu0) / seconds_between(t0, Clock::now());
    // VmHWM is already a maximum, so a single reading at the end covers the whole run.
    figures.peak_rss_mib = bench::peak_rss_mib(pid);
  }
  subject.stop();
}

// ---------------------------------------------------------------- report

double quantile(std::vector<double> v, double q) {
  // v is taken by value, so sorting leaves the caller's vector alone. No data gives -1, which fmt
  // prints as a dash.
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  // Nearest rank: the 90th percentile of 20 starts is the 18th fastest.
  const size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
  // The clamp keeps q = 0 at rank 1. For 20 values, q = 0.5 gives rank 10 and q = 1.0 gives rank
  // 20, the slowest.
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

std::string fmt(double v, const char* format = "%.3f") {
  // Negative means not measured and prints as an en dash.
  if (v < 0) return "–";
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The report's Machine line: online CPUs, the first "model name" in /proc/cpuinfo and the kernel
// release. model stays "?" when there is no such line.
std::string machine() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string model = "?";
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.starts_with("model name")) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  utsname u{};
  uname(&u);
  return std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " CPUs (" + model + "), Linux " +
         u.release;
}

void report(const std::vector<std::pair<Subject*, Figures>>& results,
            const std::vector<double>& server_s, const Options& options) {
  std::printf("\nMachine: %s\n", machine().c_str());
  std::printf(
      "Stream: local Icecast, MP3 128 kbps CBR sine tone; %d starts per player, pauses counted "
      "over "
      "the first %lld s after the first sound (a pause: 50 ms or more of silence at the sink); CPU "
      "and peak RSS over %lld s of playing.\n\n",
      options.starts, static_cast<long long>(options.observe.count()),
      static_cast<long long>(options.play.count()));
  std::printf(
      "| player | start measured from | first sound median (s) | p90 (s) | max (s) | \"Playing\" "
      "state median (s) | starts with a pause | longest pause (ms) | CPU (%% of a core) | peak RSS "
      "(MiB) |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  // The baseline row uses the same quantiles over the bare-client times and leaves the player-only
  // columns empty.
  std::printf(
      "| (the server alone: first stream byte to a bare client) | connect | %s | %s | %s | | | | | "
      "|\n",
      fmt(quantile(server_s, 0.5)).c_str(), fmt(quantile(server_s, 0.9)).c_str(),
      fmt(quantile(server_s, 1.0)).c_str());
  for (const auto& [subject, f] : results) {
    // 0 when the player had no pause.
    const double longest =
        f.pause_ms.empty() ? 0.0 : *std::max_element(f.pause_ms.begin(), f.pause_ms.end());
    // "starts with a pause" counts against all starts, silent ones included. It prints a dash only
    // when no start was recorded at all.
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", subject->name.c_str(),
                subject->how.c_str(), fmt(quantile(f.first_sound_s, 0.5)).c_str(),
                fmt(quantile(f.first_sound_s, 0.9)).c_str(),
                fmt(quantile(f.first_sound_s, 1.0)).c_str(),
                fmt(quantile(f.playing_state_s, 0.5)).c_str(),
                f.first_sound_s.empty() && f.no_sound == 0
                    ? "–"
                    : (std::to_string(f.starts_with_pause) + " of " +
                       std::to_string(f.first_sound_s.size() + static_cast<size_t>(f.no_sound)))
                          .c_str(),
                fmt(longest, "%.0f").c_str(), fmt(f.cpu_percent, "%.2f").c_str(),
                fmt(f.peak_rss_mib, "%.1f").c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // These flags turn this binary into the helper programs and return before any benchmark setup.
  // The engine player's address is optional.
  if (argc >= 2 && std::strcmp(argv[1], "--engine-player") == 0)
    return bench::run_engine_player(argc >= 3 ? argv[2] : "");
  if (argc >= 3 && std::strcmp(argv[1], "--drop-relay") == 0)
    return bench::run_drop_relay(std::atoi(argv[2]));

  Options options;
  // An unknown argument, or a flag without its value, prints usage and exits with 2. std::stoi
  // throws on a value that is not a number.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--starts" && i + 1 < argc)
      options.starts = std::max(1, std::stoi(argv[++i]));
    else if (a == "--observe" && i + 1 < argc)
      options.observe = std::chrono::seconds(std::stoi(argv[++i]));
    else if (a == "--play" && i + 1 < argc)
      options.play = std::chrono::seconds(std::max(5, std::stoi(argv[++i])));
    else {
      std::fprintf(stderr, "usage: %s [--starts N] [--observe S] [--play S]\n", argv[0]);
      return 2;
    }
  }
  std::signal(SIGPIPE, SIG_IGN);  // a player that died must not take the benchmark with it

  // A local station server with one mount, /bench.mp3. Every player and the bare client use it.
  testsupport::StationServer server({{"/bench.mp3", 440, "Banco de pruebas"}});
  const std::string url = server.url("/bench.mp3");
  // The tap is created before the warm-up, and the warm-up wait keeps draining parec's output.
  SinkTap tap;
  // Let the mount fill Icecast's burst, as a station that has been on the air for a while.
  tap_until(
      tap, [] { return false; }, 5s);

  const std::string exe = self_exe();
  std::vector<Subject> subjects;
  // The order matters below: index 0 is the running engine and index 1 the launched engine. The
  // stock players follow only if they are installed.
  subjects.push_back(engine_put(exe));
  subjects.push_back(launched(
      "our engine",
      [exe](const std::string& u) {
        return std::vector<std::string>{exe, "--engine-player", u};
      },
      true));
  if (have_program("gst-play-1.0"))
    subjects.push_back(launched("gst-play-1.0", [](const std::string& u) {
      return std::vector<std::string>{"gst-play-1.0", "--no-interactive", "-q", u};
    }));
  if (have_program("mpv"))
    subjects.push_back(launched("mpv", [](const std::string& u) {
      return std::vector<std::string>{"mpv", "--no-video", "--really-quiet", "--no-terminal", u};
    }));

  // What Icecast itself takes before any player can have data.
  std::vector<double> server_s;
  // The server baseline: one bare request per start count, 200 ms apart. A request with no data
  // within 5 s is left out.
  for (int i = 0; i < options.starts; ++i) {
    if (auto t = bench::first_stream_byte(server.port(), "/bench.mp3", 5s))
      server_s.push_back(t->count());
    tap_until(
        tap, [] { return false; }, 200ms);
  }

  std::vector<std::pair<Subject*, Figures>> results;
  for (auto& s : subjects) {
    std::fprintf(stderr, "%s (%s): %d starts\n", s.name.c_str(), s.how.c_str(), options.starts);
    Figures f;
    // A launched copy of our engine only shows what a fresh process adds; pauses and load are
    // measured on the running one.
    const bool cold_engine = &s == &subjects[1];
    measure_starts(tap, s, url, options.starts, cold_engine ? 0s : options.observe, f);
    if (!cold_engine) {
      std::fprintf(stderr, "%s: %lld s of playing\n", s.name.c_str(),
                   static_cast<long long>(options.play.count()));
      // For the running engine, load is measured on a newly launched engine process. Other players
      // use a copy of their Subject, which shares its process through the captured shared_ptrs.
      Subject fresh = &s == &subjects[0]
                          ? launched("our engine",
                                     [exe](const std::string& u) {
                                       return std::vector<std::string>{exe, "--engine-player", u};
                                     })
                          : s;
      measure_load(tap, fresh, url, options.play, f);
    }
    // Pointers into subjects stay valid because the vector does not change after this loop starts.
    results.emplace_back(&s, std::move(f));
  }
  // Sends the running engine a last "stop" before the report is printed.
  subjects[0].stop();
  report(results, server_s, options);
  return 0;
}
