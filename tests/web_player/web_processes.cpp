/*
 * Lists this process's live WebKit web processes by reading /proc, and reads a process's namespace
 * link. processes() maps each pid to its name, state and parent from its stat line; descends_from
 * walks that map's parent links; web_process_ids keeps descendants named as web processes that are
 * not zombies.
 */
#include "tests/web_player/web_processes.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace testsupport {
namespace {

struct ProcessEntry {
  std::string comm;
  std::string state;
  int parent = 0;
};

std::map<int, ProcessEntry> processes() {
  std::map<int, ProcessEntry> all;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    // Skips entries that are not pids, such as "self".
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    const auto open = line.find('(');
    // rfind, since the name itself may contain ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos || open == std::string::npos) continue;
    ProcessEntry process;
    process.comm = line.substr(open + 1, close - open - 1);
    // Skips ") " to read the state, then the parent pid.
    std::istringstream(line.substr(close + 2)) >> process.state >> process.parent;
    all[std::stoi(name)] = process;
  }
  return all;
}

bool descends_from(const std::map<int, ProcessEntry>& all, int pid, int ancestor) {
  // At most 16 hops, stopping at pid 1 or 0.
  for (int hops = 0; hops < 16 && pid > 1; ++hops) {
    const auto found = all.find(pid);
    if (found == all.end()) return false;
    pid = found->second.parent;
    if (pid == ancestor) return true;
  }
  return false;
}

}  // namespace

std::vector<int> web_process_ids() {
  const auto all = processes();
  std::vector<int> ids;
  // The kernel cuts names to 15 characters, hence "WebKitWebProces".
  for (const auto& [pid, process] : all)
    if (process.comm.starts_with("WebKitWebProces") && process.state != "Z" &&
        descends_from(all, pid, getpid()))
      ids.push_back(pid);
  return ids;
}

std::string namespace_of(int pid, const char* kind) {
  std::error_code error;
  // On failure the error is set and the result is empty.
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/ns/" + kind, error);
}

}  // namespace testsupport
