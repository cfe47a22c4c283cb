#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class ChildProcess;

// How a mount's tone is coded: MP3 128 kbps CBR, Ogg Vorbis, Ogg Opus (96 kbps) or AAC in ADTS
// frames (96 kbps, Content-Type audio/aac).
enum class StreamFormat { Mp3, Ogg, Opus, Aac };

// One stream of a test station server, fed live by a sine tone of its own.
struct Mount {
  std::string path;  // "/tone.mp3"; a trailing "/" is fine
  int tone_hz = 440;
  std::string station_name;  // what listeners get as icy-name; UTF-8
  StreamFormat format = StreamFormat::Mp3;
  // Whether a new listener gets a burst of the last seconds at once (Icecast's default), or the
  // stream at its own pace from the first byte.
  bool burst = true;
};

// A real Icecast on a free loopback port, through station_server/station-server.
// start() in the constructor; the destructor stops everything it started.
class StationServer {
 public:
  explicit StationServer(std::vector<Mount> mounts);
  ~StationServer();
  StationServer(const StationServer&) = delete;
  StationServer& operator=(const StationServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path
  std::string url(std::string_view path) const;

  // Sets the now-playing title listeners get in band (ICY StreamTitle) as UTF-8 bytes. It reaches
  // a listener a few seconds later (behind Icecast's burst). Throws if the server refuses.
  void set_title(std::string_view mount, std::string_view utf8_title);
  // The same title sent as Latin-1 bytes, as old stations do; the title must be Latin-1 text.
  void set_title_latin1(std::string_view mount, std::string_view utf8_title);

  // Stops the server at once (listeners see the connection drop); start() brings it back on the
  // same port with the same mounts. start() returns once every mount is on the air.
  void stop();
  void start();
  bool running() const;
  // start() without waiting, for a test whose main loop must keep turning meanwhile (a player
  // playing its buffer): the server is on the air once on_air() says so. Throws from on_air()
  // if it did not come up within start()'s bound.
  void begin_start();
  bool on_air();

 private:
  void send_title(std::string_view mount, std::string_view title, bool latin1);

  std::vector<Mount> mounts_;
  int port_;
  std::string state_dir_;
  std::unique_ptr<ChildProcess> process_;
  std::unique_ptr<ChildProcess> starting_;  // begun, not yet on the air
  std::chrono::steady_clock::time_point start_deadline_;
};

}  // namespace testsupport
