#pragma once

namespace bench {

// Watches every GStreamer pipeline of this process from the outside and prints, on stdout,
// "mark NAME NS" (NS: the monotonic clock) the first time after each reset that a start passes
// one of its stages: first-bytes (the HTTP source pushes its first data), type-found,
// first-decoded (a decoder pushes its first frame), output-caps (the audio sink is told the
// format and opens its device), output-first-buffer (the first decoded sound reaches the sink).
// Our engine's code is not touched: element-added and pad probes see into its playbin.
void watch_stages();
void reset_stage_marks();

}  // namespace bench
