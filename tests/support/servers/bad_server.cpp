#include "tests/support/servers/bad_server.h"

#include <chrono>
#include <stdexcept>

#include "tests/support/servers/child_process.h"
#include "tests/support/servers/loopback_port.h"

#ifndef SORVANTI_BAD_SERVER_SCRIPT
#error "SORVANTI_BAD_SERVER_SCRIPT must name tests/support/servers/bad-server"
#endif

namespace testsupport {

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
  }
  return "/";
}

BadServer::BadServer() : refused_port_(free_loopback_port()) {
  process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
      "python3", SORVANTI_BAD_SERVER_SCRIPT, "--tone", std::to_string(tone_hz)});
  // The server binds a port of the kernel's choice and tells us which.
  for (;;) {
    auto line = process_->read_line(std::chrono::seconds(20));
    if (!line) throw std::runtime_error("BadServer: bad-server did not start");
    if (line->starts_with("ready ")) {
      port_ = std::stoi(line->substr(6));
      break;
    }
  }
}

BadServer::~BadServer() = default;

std::string BadServer::url(Behaviour behaviour) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path_of(behaviour);
}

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

std::string BadServer::refused_url() const {
  return "http://127.0.0.1:" + std::to_string(refused_port_) + "/stream";
}

}  // namespace testsupport
