/*
 * A GStreamer element with one sink and one source pad that passes interleaved 32-bit float audio
 * through a TimeStretch at the speed its "tempo" property sets. Caps events configure the stretch
 * for rate and channel count; each buffer reaching chain is put into it, and whatever it then
 * reports ready is pushed at once as one new buffer. Output times are counted from the first input
 * time plus the frames pushed, not copied from the input. Stream starts, flushes and the drop to
 * READY clear it; EOS and format changes drain it; latency queries add its held sound.
 */
#include "player/engine/stretcher/stretcher_element.h"

#include <atomic>
#include <exception>
#include <optional>

#include <gst/audio/audio.h>

#include "player/engine/gst_handles.h"
#include "player/engine/stretcher/time_stretch.h"

namespace player::stretcher {
namespace {

constexpr float kDefaultTempo = 1.0f;

// The element's own state. The tempo and the latency are read and written from any thread; all
// else belongs to the streaming thread: buffers and serialised events come under the sink pad's
// stream lock, and the reset on the way down to READY comes once the pads have stopped.
class StretcherState {
 public:
  // No reference is taken: the element owns this state and deletes it in finalize.
  explicit StretcherState(GstElement* element) : element_(element) {}

  void set_tempo(float tempo) { tempo_ = tempo; }
  float tempo() const { return tempo_; }
  GstClockTime latency() const { return latency_; }

  // False once an element error is posted for a format the stretch refuses.
  bool configure(const GstAudioInfo& info);
  GstFlowReturn take(GstBufferPtr buffer);
  // Gives out what it holds, as the end of the stream or of a format.
  GstFlowReturn drain();
  void restart();
  // The start dates the first output when the first buffer after a restart has no PTS.
  void set_segment(const GstSegment& segment) { segment_start_ = segment.start; }
  GstPad* srcpad = nullptr;

 private:
  void follow_tempo();
  GstFlowReturn push_ready();
  // E.g. start_ 2 s at 48000 Hz: 24000 frames give 2.5 s; start_ must be set.
  GstClockTime time_at(guint64 frames) const {
    return *start_ + gst_util_uint64_scale_int(frames, GST_SECOND, stretch_.rate());
  }

  GstElement* element_;
  std::atomic<float> tempo_{kDefaultTempo};
  std::atomic<GstClockTime> latency_{0};
  TimeStretch stretch_;
  std::optional<GstAudioInfo> format_;
  std::optional<float> applied_tempo_;  // what the stretch was last set to
  GstClockTime segment_start_ = 0;
  std::optional<GstClockTime> start_;  // the time of the first frame given since the start
  // Frames pushed since start_, the base of each output time and offset.
  guint64 frames_out_ = 0;
  // True at construction and after each restart, so the next pushed buffer is marked
  // discontinuous.
  bool discont_ = true;
};

bool StretcherState::configure(const GstAudioInfo& info) {
  if (format_ && gst_audio_info_is_equal(&*format_, &info)) return true;
  // A new format mid-stream: what was held goes out first, and the time runs on from there.
  std::optional<GstClockTime> next;
  if (format_) {
    drain();
    // Read after the drain so drained frames count: start_ 1 s with 48000 frames out at 48000 Hz
    // gives 2 s.
    if (start_) next = time_at(frames_out_);
  }
  try {
    stretch_.configure(GST_AUDIO_INFO_RATE(&info), GST_AUDIO_INFO_CHANNELS(&info));
    // Forces follow_tempo to set the tempo on the reconfigured stretch and recompute latency for
    // the new rate.
    applied_tempo_.reset();
    follow_tempo();
  } catch (const std::exception& error) {
    GST_ELEMENT_ERROR(element_, STREAM, FORMAT, ("Cannot stretch this sound"),
                      ("%s", error.what()));
    return false;
  }
  format_ = info;
  // Empty with no earlier format or buffer, so the next buffer's PTS sets the time base.
  start_ = next;
  frames_out_ = 0;
  return true;
}

// Held sound is dropped unheard; the format and applied tempo stay as they were.
void StretcherState::restart() {
  stretch_.clear();
  start_.reset();
  frames_out_ = 0;
  discont_ = true;
}

void StretcherState::follow_tempo() {
  const float tempo = tempo_;
  if (applied_tempo_ == tempo) return;
  applied_tempo_ = tempo;
  stretch_.set_tempo(tempo);
  // The stretch's latency in frames as nanoseconds: 2400 frames at 48000 Hz gives 50 ms, which
  // src_query adds.
  latency_ = gst_util_uint64_scale_int(stretch_.latency_frames(), GST_SECOND, stretch_.rate());
}

GstFlowReturn StretcherState::take(GstBufferPtr buffer) {
  if (!format_) return GST_FLOW_NOT_NEGOTIATED;
  if (!start_) {
    const GstClockTime pts = GST_BUFFER_PTS(buffer.get());
    // Fixes the time base for everything pushed until the next restart.
    start_ = GST_CLOCK_TIME_IS_VALID(pts) ? pts : segment_start_;
  }
  follow_tempo();
  GstMapInfo map;
  // An unmappable buffer adds nothing, but sound already ready is still pushed.
  if (gst_buffer_map(buffer.get(), &map, GST_MAP_READ)) {
    const auto frame_bytes = static_cast<gsize>(GST_AUDIO_INFO_BPF(&*format_));
    // Counts frames: at two channels a frame is 8 bytes, so 4096 bytes are 512 frames.
    stretch_.put(reinterpret_cast<const float*>(map.data), map.size / frame_bytes);
    gst_buffer_unmap(buffer.get(), &map);
  }
  return push_ready();
}

GstFlowReturn StretcherState::drain() {
  // Also keeps time_at from reading an empty start_ before any buffer since a restart.
  if (!format_ || !start_) return GST_FLOW_OK;
  stretch_.finish();
  return push_ready();
}

GstFlowReturn StretcherState::push_ready() {
  const std::size_t frames = stretch_.ready();
  if (frames == 0) return GST_FLOW_OK;
  const auto frame_bytes = static_cast<gsize>(GST_AUDIO_INFO_BPF(&*format_));
  GstBufferPtr out(gst_buffer_new_allocate(nullptr, frames * frame_bytes, nullptr));
  GstMapInfo map;
  if (!gst_buffer_map(out.get(), &map, GST_MAP_WRITE)) return GST_FLOW_ERROR;
  const std::size_t taken = stretch_.take(reinterpret_cast<float*>(map.data), frames);
  gst_buffer_unmap(out.get(), &map);
  gst_buffer_set_size(out.get(), static_cast<gssize>(taken * frame_bytes));
  GstBuffer* stamped = out.get();
  GST_BUFFER_PTS(stamped) = time_at(frames_out_);
  // Taken as a difference of rounded times so each buffer ends exactly where the next starts.
  GST_BUFFER_DURATION(stamped) = time_at(frames_out_ + taken) - GST_BUFFER_PTS(stamped);
  GST_BUFFER_OFFSET(stamped) = frames_out_;
  GST_BUFFER_OFFSET_END(stamped) = frames_out_ + taken;
  if (discont_) GST_BUFFER_FLAG_SET(stamped, GST_BUFFER_FLAG_DISCONT);
  discont_ = false;
  frames_out_ += taken;
  // The flow result goes back through chain, so downstream errors and flushing reach upstream.
  return gst_pad_push(srcpad, out.release());
}

}  // namespace
}  // namespace player::stretcher

// The GObject type, in GLib's C conventions.
extern "C" {

// The GstElement must come first; the C++ state sits behind a pointer made in init.
struct SorvantiStretcher {
  GstElement parent;
  player::stretcher::StretcherState* state;
};
struct SorvantiStretcherClass {
  GstElementClass parent_class;
};

G_DEFINE_TYPE(SorvantiStretcher, sorvanti_stretcher, GST_TYPE_ELEMENT)

}  // extern "C"

namespace {

using player::stretcher::StretcherState;

enum { PROP_0, PROP_TEMPO };

// The pad functions' parent is this element, so it is cast the same way.
StretcherState& state_of(gpointer object) {
  return *reinterpret_cast<SorvantiStretcher*>(object)->state;
}

// Rates soundtouch takes; playsink's converter resamples anything else.
#define STRETCHER_CAPS \
  "audio/x-raw, format = (string) " GST_AUDIO_NE(F32) ", layout = (string) interleaved, " \
                                                      "rate = (int) [ 8000, 192000 ], "  \
                                                      "channels = (int) [ 1, 2 ]"

GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(STRETCHER_CAPS));
GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(STRETCHER_CAPS));

GstFlowReturn chain(GstPad*, GstObject* parent, GstBuffer* buffer) {
  return state_of(parent).take(player::GstBufferPtr(buffer));
}

gboolean sink_event(GstPad* pad, GstObject* parent, GstEvent* event) {
  auto& state = state_of(parent);
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_CAPS: {
      GstCaps* caps = nullptr;
      gst_event_parse_caps(event, &caps);
      GstAudioInfo info;
      if (!gst_audio_info_from_caps(&info, caps) || !state.configure(info)) {
        // A refused event is still consumed; the handle drops its reference.
        player::GstEventPtr refused(event);
        return FALSE;
      }
      break;
    }
    case GST_EVENT_STREAM_START:
    case GST_EVENT_FLUSH_STOP:
      // Drops held sound and starts a new time base.
      state.restart();
      break;
    case GST_EVENT_SEGMENT: {
      const GstSegment* segment = nullptr;
      gst_event_parse_segment(event, &segment);
      state.set_segment(*segment);
      break;
    }
    case GST_EVENT_EOS:
      // What is held is heard before the end; a downstream that no longer takes it changes
      // nothing about ending.
      state.drain();
      break;
    default:
      break;
  }
  // Forwarded after the state has dealt with it, so drained sound reaches downstream ahead of the
  // caps or EOS.
  return gst_pad_event_default(pad, parent, event);
}

// Upstream's latency, and the sound held here before it comes out.
gboolean src_query(GstPad* pad, GstObject* parent, GstQuery* query) {
  if (GST_QUERY_TYPE(query) != GST_QUERY_LATENCY) return gst_pad_query_default(pad, parent, query);
  if (!gst_pad_query_default(pad, parent, query)) return FALSE;
  gboolean live = FALSE;
  GstClockTime min = 0;
  GstClockTime max = 0;
  gst_query_parse_latency(query, &live, &min, &max);
  const GstClockTime held = state_of(parent).latency();
  // Held time adds to both bounds and an unbounded max stays so: min 200 ms, max 1 s, 50 ms held
  // give 250 ms and 1.05 s.
  gst_query_set_latency(query, live, min + held, GST_CLOCK_TIME_IS_VALID(max) ? max + held : max);
  return TRUE;
}

GstStateChangeReturn change_state(GstElement* element, GstStateChange transition) {
  const GstStateChangeReturn result =
      GST_ELEMENT_CLASS(sorvanti_stretcher_parent_class)->change_state(element, transition);
  // The pads are inactive by now: no streaming thread is in the state.
  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) state_of(element).restart();
  return result;
}

void set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  if (id == PROP_TEMPO)
    state_of(object).set_tempo(g_value_get_float(value));
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  if (id == PROP_TEMPO)
    g_value_set_float(value, state_of(object).tempo());
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void finalize(GObject* object) {
  delete reinterpret_cast<SorvantiStretcher*>(object)->state;
  G_OBJECT_CLASS(sorvanti_stretcher_parent_class)->finalize(object);
}

}  // namespace

extern "C" {

// The state is made before the pads, so no pad function can find it missing.
static void sorvanti_stretcher_init(SorvantiStretcher* self) {
  auto* element = GST_ELEMENT(self);
  self->state = new StretcherState(element);
  GstPad* sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
  gst_pad_set_chain_function(sinkpad, chain);
  gst_pad_set_event_function(sinkpad, sink_event);
  // Caps queries pass through both pads, as the element keeps the format it is given.
  GST_PAD_SET_PROXY_CAPS(sinkpad);
  gst_element_add_pad(element, sinkpad);
  GstPad* srcpad = gst_pad_new_from_static_template(&src_template, "src");
  gst_pad_set_query_function(srcpad, src_query);
  GST_PAD_SET_PROXY_CAPS(srcpad);
  gst_element_add_pad(element, srcpad);
  self->state->srcpad = srcpad;
}

static void sorvanti_stretcher_class_init(SorvantiStretcherClass* klass) {
  auto* object_class = G_OBJECT_CLASS(klass);
  object_class->set_property = set_property;
  object_class->get_property = get_property;
  object_class->finalize = finalize;
  const auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(
      object_class, PROP_TEMPO,
      g_param_spec_float("tempo", "Tempo",
                         "How fast the sound plays, its pitch kept (1.0: as sent)", 0.1f, 10.0f,
                         player::stretcher::kDefaultTempo, flags));

  auto* element_class = GST_ELEMENT_CLASS(klass);
  // Replaced so the state is reset on PAUSED to READY.
  element_class->change_state = change_state;
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "Sorvanti time stretcher",
                                        "Filter/Effect/Audio",
                                        "Plays sound slower or faster, its pitch kept", "Sorvanti");
}

}  // extern "C"

namespace player::stretcher {

GType stretcher_element_type() {
  return sorvanti_stretcher_get_type();
}

}  // namespace player::stretcher
