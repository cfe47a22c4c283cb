#pragma once

#include <memory>
#include <string>

namespace testsupport {

class ChildProcess;

// A live HLS stream as ffmpeg makes one: a sine tone encoded to AAC at its own pace, cut into
// MPEG-TS segments of 2 s, a playlist of the last 5, older segments deleted. It writes into a
// folder a web server serves (NginxServer::files() + "/live"): the playlist `playlist` and
// segments "x0.ts", "x1.ts", ... (relative names in the playlist). Started in the constructor,
// which returns once the playlist holds two segments; stopped by the destructor.
class HlsStream {
 public:
  HlsStream(std::string folder, int tone_hz);  // throws if ffmpeg does not get that far in time
  ~HlsStream();
  HlsStream(const HlsStream&) = delete;
  HlsStream& operator=(const HlsStream&) = delete;

  static constexpr const char* playlist = "x.m3u8";
  static constexpr const char* segment_suffix = ".ts";

 private:
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace testsupport
