#pragma once

namespace bench {

// Watches every GStreamer pipeline of this process from the outside, as the stage marks do, and
// keeps the newest network buffer (queue2) and the newest time stretcher (the element named
// "stretcher"). print_buffer_level() then prints "level BYTES PERCENT TEMPO NS" on stdout: the
// bytes the buffer holds, how full GStreamer says it is, the stretcher's tempo (1 without one)
// and the monotonic clock. Our engine's code is not touched.
void watch_buffer_level();
void print_buffer_level();

}  // namespace bench
