#pragma once

#include <gst/gst.h>

#include "player/engine/gst_handles.h"

namespace player {

// Where a station's sound goes on after a discontinuity (a dropped connection whose new one could
// not be joined to what came before: a server that sends no burst gives back nothing of what went
// by meanwhile), the MP3 decoder starts over without the bits its first frames borrow from the
// frames it never got, and gives digital silence for them: 26-52 ms, heard as a hole in the
// middle of the sound. The station's own sound already jumps there, so that silence is let out:
// after a discontinuity in the middle of a stream, the samples that are exactly zero are dropped
// until the first that is not, for at most kLongest. A station's own silence is never exactly
// zero for long after a lossy decoder, and if it is, a tenth of a second of it is not missed.
//
// It watches the pad in front of the time stretcher, which counts its output from the sound it
// is given and so leaves no gap where samples were taken out. Its state lives on the streaming
// thread; the probe goes with the owner, which must outlive the pipeline's streaming.
class SpliceSilence {
 public:
  explicit SpliceSilence(GstPad* pad);
  ~SpliceSilence();
  SpliceSilence(const SpliceSilence&) = delete;
  SpliceSilence& operator=(const SpliceSilence&) = delete;

  static constexpr GstClockTime kLongest = 120 * GST_MSECOND;

 private:
  static GstPadProbeReturn on_probe(GstPad* pad, GstPadProbeInfo* info, gpointer self);
  GstPadProbeReturn on_buffer(GstPad* pad, GstPadProbeInfo* info);
  void on_event(GstEvent* event);

  GstObjectPtr<GstPad> pad_;
  gulong probe_ = 0;
  bool flowing_ = false;      // sound has gone through since the stream or a flush began
  bool skipping_ = false;     // a discontinuity came, and only zeros since
  GstClockTime skipped_ = 0;  // how much of them were dropped
};

}  // namespace player
