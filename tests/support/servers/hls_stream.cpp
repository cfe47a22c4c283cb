/*
 * Runs ffmpeg as a child process that turns a generated sine tone into a live HLS playlist and
 * segments in a folder. The constructor creates the folder and starts ffmpeg with -re, so segments
 * come at real-time pace. It then pumps the main loop until the playlist lists two segments or
 * ffmpeg exits. Destroying process_ stops ffmpeg.
 */
#include "tests/support/servers/hls_stream.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/loop/pump.h"
#include "tests/support/servers/child_process.h"

namespace testsupport {
namespace {

// Two segments of 2 s at the pace of the clock, and ffmpeg's own start.
constexpr auto ready_timeout = std::chrono::seconds(20);

// One #EXTINF line per listed segment; a playlist not yet written fails to open and counts 0.
int segments_listed(const std::string& playlist) {
  std::ifstream in(playlist);
  int n = 0;
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("#EXTINF")) ++n;
  return n;
}

}  // namespace

HlsStream::HlsStream(std::string folder, int tone_hz) {
  std::filesystem::create_directories(folder);
  const std::string list = folder + "/" + playlist;
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"ffmpeg",
                               "-hide_banner",
                               "-loglevel",
                               "error",
                               "-nostdin",
                               "-re",
                               "-f",
                               "lavfi",
                               "-i",
                               "sine=frequency=" + std::to_string(tone_hz) + ":sample_rate=44100",
                               "-c:a",
                               "aac",
                               "-b:a",
                               "64k",
                               "-f",
                               "hls",
                               "-hls_time",
                               "2",
                               "-hls_list_size",
                               "5",
                               "-hls_flags",
                               "delete_segments",
                               "-hls_segment_filename",
                               folder + "/x%d" + segment_suffix,
                               list});
  // pump_until also returns true once ffmpeg exits, so the second check is what tells an exit
  // apart from readiness. A timeout or an exit both throw.
  if (!pump_until([&] { return !process_->running() || segments_listed(list) >= 2; },
                  ready_timeout) ||
      !process_->running())
    throw std::runtime_error("HlsStream: ffmpeg did not make two segments in " + folder);
}

HlsStream::~HlsStream() = default;

}  // namespace testsupport
