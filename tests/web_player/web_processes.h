#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The WebKit web processes (one per page) that this test process started and that still run,
// by process id: its descendants, as the sandbox puts each one under bubblewrap's processes.
std::vector<int> web_process_ids();
inline int web_processes() {
  return static_cast<int>(web_process_ids().size());
}

// The namespace of `kind` ("mnt", "pid", ...) that process `pid` is in, as the kernel names it.
std::string namespace_of(int pid, const char* kind);

}  // namespace testsupport
