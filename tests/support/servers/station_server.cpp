/*
 * Runs the station-server script as a child on a free loopback port, with one set of --mount
 * options per Mount. Starting is split in two. begin_start() spawns the child into starting_.
 * on_air() reads the child's output until a "ready DIR" line moves it into process_ and records
 * the state folder; it throws once the deadline passes or the child exits. start() joins the two
 * into a blocking start, and titles are sent by running the script's title command against that
 * state folder.
 */
#include "tests/support/servers/station_server.h"

#include <chrono>
#include <stdexcept>

#include "tests/support/servers/child_process.h"
#include "tests/support/servers/loopback_port.h"

#ifndef SORVANTI_STATION_SERVER_SCRIPT
#error "SORVANTI_STATION_SERVER_SCRIPT must name station_server/station-server"
#endif

namespace testsupport {
namespace {

constexpr auto ready_timeout = std::chrono::seconds(25);

const char* format_option(StreamFormat format) {
  switch (format) {
    case StreamFormat::Mp3:
      return "mp3";
    case StreamFormat::Ogg:
      return "ogg";
    case StreamFormat::Opus:
      return "opus";
    case StreamFormat::Aac:
      return "aac";
  }
  // Reached only for a value outside the four enumerators.
  return "mp3";
}

}  // namespace

StationServer::StationServer(std::vector<Mount> mounts)
    : mounts_(std::move(mounts)), port_(free_loopback_port()) {
  // The port was free a moment ago; should something have taken it since, take another.
  for (int attempt = 1;; ++attempt) {
    try {
      start();
      return;
    } catch (const std::runtime_error&) {
      if (attempt == 3) throw;
      // Each failed start gets a new free port, for three tries in all.
      port_ = free_loopback_port();
    }
  }
}

StationServer::~StationServer() {
  stop();
}

std::string StationServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

bool StationServer::running() const {
  // A server still starting counts as not running until on_air() has seen its ready line.
  return process_ != nullptr;
}

void StationServer::start() {
  begin_start();
  // Each on_air() call waits at most about 10 ms per line read and throws once the deadline passes
  // or the child exits, so this loop ends.
  while (!on_air()) {
  }
}

void StationServer::begin_start() {
  // Does nothing while running or while a start is pending.
  if (process_ || starting_) return;
  // Quick stop: a stopped test server drops its listeners at once, as a crashed station does.
  std::vector<std::string> argv{SORVANTI_STATION_SERVER_SCRIPT, "run", "--quick-stop", "--port",
                                std::to_string(port_)};
  for (const auto& m : mounts_) {
    argv.insert(argv.end(), {"--mount", m.path, "--tone", std::to_string(m.tone_hz), "--format",
                             format_option(m.format)});
    if (!m.station_name.empty()) argv.insert(argv.end(), {"--name", m.station_name});
    if (!m.burst) argv.push_back("--no-burst");
  }
  starting_ = std::make_unique<ChildProcess>(argv);
  start_deadline_ = std::chrono::steady_clock::now() + ready_timeout;
}

bool StationServer::on_air() {
  if (process_) return true;
  if (!starting_) return false;
  // Waits a little at most, so that start() does not spin and a caller's loop keeps turning.
  while (auto line = starting_->read_line(std::chrono::milliseconds(10))) {
    if (line->starts_with("ready ")) {
      // The rest of the line is the state folder: "ready /tmp/s" gives "/tmp/s", which title
      // commands need.
      state_dir_ = line->substr(6);
      process_ = std::move(starting_);
      return true;
    }
  }
  // Still within the deadline and alive means not ready yet; otherwise the child is dropped so
  // that a later begin_start() can try again.
  if (std::chrono::steady_clock::now() < start_deadline_ && starting_->running()) return false;
  starting_.reset();
  throw std::runtime_error("StationServer: station-server did not become ready");
}

void StationServer::stop() {
  // Also cancels a start still waiting for its ready line.
  starting_.reset();
  if (!process_) return;
  process_->stop();
  process_.reset();
  state_dir_.clear();
}

void StationServer::set_title(std::string_view mount, std::string_view utf8_title) {
  send_title(mount, utf8_title, false);
}

void StationServer::set_title_latin1(std::string_view mount, std::string_view utf8_title) {
  send_title(mount, utf8_title, true);
}

void StationServer::send_title(std::string_view mount, std::string_view title, bool latin1) {
  // The state folder is known only once the server is on air, hence the check.
  if (!process_) throw std::logic_error("StationServer: set_title while stopped");
  std::vector<std::string> argv{SORVANTI_STATION_SERVER_SCRIPT, "title", "--dir", state_dir_};
  if (latin1) argv.emplace_back("--latin1");
  argv.emplace_back(mount);
  argv.emplace_back(title);
  if (run_program(argv) != 0)
    throw std::runtime_error("StationServer: the server refused the title for " +
                             std::string(mount));
}

}  // namespace testsupport
