#pragma once

namespace bench {

// Watches every GStreamer pipeline of this process from the outside, as the stage marks do, and
// keeps the newest network buffer (queue2), the newest time stretcher (the element named
// "stretcher") and the bytes between the HTTP source and the decoder. print_buffer_level() then
// prints "level QUEUED HELD DECODED PERCENT TEMPO NS" on stdout: the bytes the network buffer
// holds, the bytes the source passed on that the decoder has not yet taken (the network buffer
// and any queue of decodebin's), the nanoseconds of decoded sound waiting in plain queues after
// the decoder (playsink's), how full GStreamer says the network buffer is, the stretcher's tempo
// (1 without one) and the monotonic clock. Our engine's code is not touched.
void watch_buffer_level();
void print_buffer_level();

}  // namespace bench
