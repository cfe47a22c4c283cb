#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// A second listener on a stream, the plainest there is: one HTTP/1.0 GET without
// "Icy-MetaData", so the body is the stream's audio bytes exactly as the server sends them to
// everyone. Reads in a thread of its own until it is destroyed, the server closes, or ten
// minutes pass; keeps the body (not the response head).
class PlainListener {
 public:
  // Throws if it cannot connect or send the request.
  PlainListener(int port, const std::string& path);
  ~PlainListener();
  PlainListener(const PlainListener&) = delete;
  PlainListener& operator=(const PlainListener&) = delete;

  // The body received so far.
  std::string body() const;
  std::size_t body_size() const;

 private:
  void read_all();

  int fd_ = -1;
  std::atomic<bool> quit_{false};
  mutable std::mutex mutex_;
  std::string received_;        // head and body
  std::size_t body_start_ = 0;  // 0 until the head is over
  std::thread thread_;
};

}  // namespace testsupport
