#pragma once

#include <sys/types.h>

namespace bench {

// CPU time (user + system) a process has used so far, in seconds; -1 if it is gone.
double cpu_seconds(pid_t pid);
// The most resident memory the process has had, in MiB (VmHWM); -1 if it is gone.
double peak_rss_mib(pid_t pid);

}  // namespace bench
