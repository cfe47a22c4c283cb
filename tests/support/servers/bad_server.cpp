/*
 * Drives a Python test server started as a child process with the tone frequency, and builds the
 * addresses tests point the player at. The constructor reads the child's stdout until a "ready
 * PORT" line. Every URL then uses that port, with the path path_of picks for each Behaviour.
 * request_count asks the same server for its per-path counter over a raw loopback socket and
 * parses the number from the body. The refused port comes from free_loopback_port at construction
 * and serves only refused_url.
 */
#include "tests/support/servers/bad_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "tests/support/servers/child_process.h"
#include "tests/support/servers/loopback_port.h"

#ifndef SORVANTI_BAD_SERVER_SCRIPT
#error "SORVANTI_BAD_SERVER_SCRIPT must name tests/support/servers/bad-server"
#endif

namespace testsupport {
namespace {

// The whole answer to one GET on the loopback port, head and body; each send and read waits two
// seconds at most.
std::string fetch_loopback(int port, const std::string& path) {
  // SOCK_CLOEXEC keeps this socket out of the programs the tests fork and exec.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("BadServer: socket");
  // Two-second bounds on recv and send, so a server that goes silent ends the loop below instead
  // of holding the test.
  const timeval bound{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The read loop below ends when the server closes, when the 2 s receive bound passes, or at 64
  // KB.
  const std::string request = "GET " + path + " HTTP/1.0\r\n\r\n";
  std::string answer;
  // A failed connect or a short send leaves answer empty, which request_count turns into an
  // exception.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    char buffer[1024];
    ssize_t got;
    // The size is checked before each read, so the answer can exceed 65536 bytes by up to one
    // buffer less a byte.
    while (answer.size() < 65536 && (got = recv(fd, buffer, sizeof buffer, 0)) > 0)
      answer.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return answer;
}

}  // namespace

// url and request_count both go through this, so a behaviour's requests are counted under the same
// path they were fetched by.
const char* path_of(Behaviour behaviour) {
  switch (behaviour) {
    case Behaviour::NotFound:
      return "/not-found";
    case Behaviour::HtmlPage:
      return "/html";
    case Behaviour::Garbage:
      return "/garbage";
    case Behaviour::StallAfterHeaders:
      return "/stall";
    case Behaviour::IcyStatusLine:
      return "/icy";
    case Behaviour::BrowserCheck:
      return "/browser-check";
    case Behaviour::DropMidStream:
      return "/drop";
    case Behaviour::GoodStream:
      return "/stream";
    case Behaviour::MetadataCutShort:
      return "/meta-short";
    case Behaviour::EndlessHeader:
      return "/endless-header";
    case Behaviour::Redirect:
      return "/redirect";
    case Behaviour::Reset:
      return "/reset";
    case Behaviour::SlowAnswer:
      return "/slow";
    case Behaviour::RedirectLoop:
      return "/redirect-loop";
    case Behaviour::RedirectToFile:
      return "/redirect-file";
    case Behaviour::RedirectToFtp:
      return "/redirect-ftp";
    case Behaviour::HugeContentLength:
      return "/huge-length";
    case Behaviour::Mp3ThenGarbage:
      return "/mp3-then-garbage";
    case Behaviour::EarlyHints:
      return "/early-hints";
    case Behaviour::Continue100:
      return "/continue";
    case Behaviour::EmptyOk:
      return "/empty";
    case Behaviour::ShortOk:
      return "/short";
    case Behaviour::ShortWithLength:
      return "/short-length";
    case Behaviour::LongThenClose:
      return "/long";
    case Behaviour::LongWithLength:
      return "/long-length";
    case Behaviour::CloseAfterHead:
      return "/close-after-head";
    case Behaviour::NoContent:
      return "/no-content";
    case Behaviour::ServerError:
      return "/server-error";
  }
  // Reached only for a value outside the enumeration, such as one cast from an int.
  return "/";
}

// refused_port_ is set in the member list, before the child starts.
BadServer::BadServer() : refused_port_(free_loopback_port()) {
  process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
      "python3", SORVANTI_BAD_SERVER_SCRIPT, "--tone", std::to_string(tone_hz)});
  // The server binds a port of the kernel's choice and tells us which.
  for (;;) {
    // Lines before "ready " are skipped, and each wait has its own 20 s bound. nullopt means the
    // child ended or stayed silent that long.
    auto line = process_->read_line(std::chrono::seconds(20));
    if (!line) throw std::runtime_error("BadServer: bad-server did not start");
    if (line->starts_with("ready ")) {
      // For "ready 40123", substr(6) is "40123"; stoi throws if no digits follow.
      port_ = std::stoi(line->substr(6));
      break;
    }
  }
}

// Defined here, where ChildProcess is complete, so that process_ can be destroyed, which stops the
// child.
BadServer::~BadServer() = default;

std::string BadServer::url(Behaviour behaviour) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path_of(behaviour);
}

// Every byte becomes two hex digits, so NUL, '&' or invalid UTF-8 pass through the query
// unchanged; for "Hi" the query is hex=4869.
std::string BadServer::title_url(std::string_view raw, int repeat) const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : raw) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  return "http://127.0.0.1:" + std::to_string(port_) + "/title?hex=" + hex +
         "&repeat=" + std::to_string(repeat);
}

int BadServer::request_count(Behaviour behaviour) const {
  const std::string answer =
      fetch_loopback(port_, std::string("/count?path=") + path_of(behaviour));
  // The count is the body after the first blank line; stoi also throws if it is not a number.
  const auto body = answer.find("\r\n\r\n");
  if (!answer.starts_with("HTTP/1.0 200 ") || body == std::string::npos)
    throw std::runtime_error("BadServer: no request count for " + std::string(path_of(behaviour)));
  return std::stoi(answer.substr(body + 4));
}

std::string BadServer::refused_url() const {
  return "http://127.0.0.1:" + std::to_string(refused_port_) + "/stream";
}

}  // namespace testsupport
