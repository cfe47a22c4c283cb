#pragma once

#include <string>

namespace bench {

// A bare player around our engine, no GTK: the program the benchmark measures. Plays `uri`
// at once if given; reads "open URI", "stop" and "level" lines on stdin (the last answered with
// a "level" line, see buffer_level.h); says "state NAME NS" on stdout at each state change (NS:
// the monotonic clock); ends when stdin closes.
int run_engine_player(const std::string& uri);

}  // namespace bench
