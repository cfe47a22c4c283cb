#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

// The smallest server there is: on a loopback port of its own, it reads each request's head,
// keeps it, sends the same answer (bytes exactly as given, head and body) and closes. For what a
// client makes of one exact answer: framing, interim answers, what it sends. Serves one
// connection at a time in a thread of its own, until destroyed; never waits on a client for
// more than a few seconds.
class CannedServer {
 public:
  explicit CannedServer(std::string answer);
  ~CannedServer();
  CannedServer(const CannedServer&) = delete;
  CannedServer& operator=(const CannedServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path, with "user:password@" before the host when given.
  std::string url(std::string_view path = "/", std::string_view userinfo = {}) const;
  // The request heads received so far, in order.
  std::vector<std::string> requests() const;

 private:
  void serve();
  void answer(int client);

  std::string answer_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> quit_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace testsupport
