#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

// A TCP relay on a free loopback port in front of a server on another loopback port, with the
// network faults a listener meets on the way: every connection reset, a stall, an outage. It
// runs in a thread of its own, so the faults it makes do not depend on the test's main loop,
// and it ends by itself after a bound (ten minutes) should the test forget it.
class TcpProxy {
 public:
  explicit TcpProxy(int upstream_port);
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path
  std::string url(std::string_view path) const;

  // Ends every connection under way at once with a reset (RST), as a router that lost them
  // does; new connections are relayed as before. Returns once they are gone.
  void reset_all();
  // Relays nothing either way for `length`; connections stay open and new ones are taken but
  // held as well.
  void stall(std::chrono::milliseconds length);
  // Closes every connection and stops listening for `length` (connects are refused), then
  // listens on the same port again.
  void outage(std::chrono::milliseconds length);

 private:
  class Relay;
  // Runs `work` in the relay's thread and returns once it has run.
  void in_relay(std::function<void(Relay&)> work);

  int port_ = 0;
  std::atomic<bool> quit_{false};
  std::unique_ptr<Relay> relay_;
  std::mutex mutex_;
  std::vector<std::function<void(Relay&)>> tasks_;  // for the relay's thread, in order
  std::thread thread_;
};

}  // namespace testsupport
