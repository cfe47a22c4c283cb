#include "player/engine/splice_silence.h"

#include <algorithm>
#include <cstddef>

#include <gst/audio/audio.h>

namespace player {
namespace {

// The first byte that is not zero, or `size`.
std::size_t leading_zero_bytes(const guint8* data, std::size_t size) {
  return static_cast<std::size_t>(std::find_if(data, data + size, [](guint8 b) { return b; }) -
                                  data);
}

}  // namespace

SpliceSilence::SpliceSilence(GstPad* pad) : pad_(GST_PAD(gst_object_ref(pad))) {
  probe_ = gst_pad_add_probe(
      pad_.get(),
      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                   GST_PAD_PROBE_TYPE_EVENT_FLUSH),
      &SpliceSilence::on_probe, this, nullptr);
}

SpliceSilence::~SpliceSilence() {
  if (probe_) gst_pad_remove_probe(pad_.get(), probe_);
}

GstPadProbeReturn SpliceSilence::on_probe(GstPad* pad, GstPadProbeInfo* info, gpointer self) {
  auto* me = static_cast<SpliceSilence*>(self);
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) return me->on_buffer(pad, info);
  me->on_event(GST_PAD_PROBE_INFO_EVENT(info));
  return GST_PAD_PROBE_OK;
}

void SpliceSilence::on_event(GstEvent* event) {
  // A new stream, or the same one after a flush, starts as it comes: its first buffer is marked
  // as a discontinuity too, and the silence a station may start with is its own.
  if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START ||
      GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
    flowing_ = false;
    skipping_ = false;
  }
}

GstPadProbeReturn SpliceSilence::on_buffer(GstPad* pad, GstPadProbeInfo* info) {
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  if (GST_BUFFER_IS_DISCONT(buffer) && flowing_) {
    skipping_ = true;
    skipped_ = 0;
  }
  flowing_ = true;
  if (!skipping_) return GST_PAD_PROBE_OK;

  GstAudioInfo audio;
  GstCapsPtr caps(gst_pad_get_current_caps(pad));
  if (!caps || !gst_audio_info_from_caps(&audio, caps.get()) || audio.bpf == 0) {
    skipping_ = false;
    return GST_PAD_PROBE_OK;
  }
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_PAD_PROBE_OK;
  const std::size_t frames = leading_zero_bytes(map.data, map.size) / audio.bpf;
  const std::size_t all = map.size / audio.bpf;
  gst_buffer_unmap(buffer, &map);

  const GstClockTime zeros = gst_util_uint64_scale(frames, GST_SECOND, audio.rate);
  if (skipped_ + zeros > kLongest) {  // the station's own silence: leave it be
    skipping_ = false;
    return GST_PAD_PROBE_OK;
  }
  skipped_ += zeros;
  if (frames == all) return GST_PAD_PROBE_DROP;
  skipping_ = false;
  if (frames == 0) return GST_PAD_PROBE_OK;

  // The sound starts inside this buffer: pass on its part from there, timed where it lies.
  GstBuffer* rest = gst_buffer_copy_region(buffer, GST_BUFFER_COPY_ALL, frames * audio.bpf,
                                           (all - frames) * audio.bpf);
  if (GST_BUFFER_PTS_IS_VALID(buffer)) GST_BUFFER_PTS(rest) = GST_BUFFER_PTS(buffer) + zeros;
  if (GST_BUFFER_DURATION_IS_VALID(buffer))
    GST_BUFFER_DURATION(rest) = gst_util_uint64_scale(all - frames, GST_SECOND, audio.rate);
  GST_BUFFER_FLAG_SET(rest, GST_BUFFER_FLAG_DISCONT);
  GstBufferPtr replaced(buffer);  // the probe hands on `rest` in its place
  GST_PAD_PROBE_INFO_DATA(info) = rest;
  return GST_PAD_PROBE_OK;
}

}  // namespace player
