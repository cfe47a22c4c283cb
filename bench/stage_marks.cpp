/*
 * Prints one timestamped line per start-up stage, the first time any pipeline element reaches that
 * stage after a reset. A GstBin element-added emission hook inspects each new element that is not
 * a bin. A typefind element gets a have-type handler. Network sources and audio decoders get
 * buffer probes on their src pad, and audio sinks get an event probe and a buffer probe on their
 * sink pad. Every callback ends in mark, which keeps one atomic flag per stage so only the first
 * arrival prints. reset_stage_marks clears the flags for the next start.
 */
#include "stage_marks.h"

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "element_kind.h"
#include "player/engine/gst_handles.h"

namespace bench {
namespace {

enum Stage { FirstBytes, TypeFound, FirstDecoded, OutputCaps, OutputFirstBuffer, StageCount };
constexpr const char* kStageNames[StageCount] = {"first-bytes", "type-found", "first-decoded",
                                                 "output-caps", "output-first-buffer"};
// One flag per stage; exchange lets exactly one caller win even when probes fire on different
// streaming threads at once.
std::atomic<bool> g_seen[StageCount];

void mark(Stage stage) {
  if (g_seen[stage].exchange(true)) return;
  // Nanoseconds on the steady clock, which only means something as a difference between two marks
  // of the same process.
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  std::printf("mark %s %lld\n", kStageNames[stage], static_cast<long long>(ns));
  // Flushed at once so a program reading a pipe sees each mark when it happens, not when the
  // buffer fills.
  std::fflush(stdout);
}

GstPadProbeReturn on_buffer(GstPad*, GstPadProbeInfo*, gpointer stage) {
  // The stage comes back out of the pointer that probe_pad packed it into.
  mark(static_cast<Stage>(GPOINTER_TO_INT(stage)));
  return GST_PAD_PROBE_OK;
}

GstPadProbeReturn on_sink_event(GstPad*, GstPadProbeInfo* info, gpointer) {
  // Only caps events mark; any other downstream event passes through unmarked.
  if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_CAPS) mark(OutputCaps);
  return GST_PAD_PROBE_OK;
}

void on_have_type(GstElement*, guint, GstCaps*, gpointer) {
  mark(TypeFound);
}

void probe_pad(GstElement* element, const char* pad_name, GstPadProbeType type,
               GstPadProbeCallback callback, Stage stage) {
  player::GstObjectPtr<GstPad> pad(gst_element_get_static_pad(element, pad_name));
  // An element without a static pad of that name simply gets no probe.
  if (!pad) return;
  // The stage travels as the probe's user data, so there is nothing to free and no destroy notify.
  gst_pad_add_probe(pad.get(), type, callback, GINT_TO_POINTER(stage), nullptr);
}

gboolean on_element_added(GSignalInvocationHint*, guint n, const GValue* values, gpointer) {
  // element-added carries the bin in values[0] and the added element in values[1].
  if (n < 2) return TRUE;
  auto* element = GST_ELEMENT(g_value_get_object(&values[1]));
  GstElementFactory* factory = gst_element_get_factory(element);
  const char* name = factory != nullptr ? GST_OBJECT_NAME(factory) : "";
  // Bins are skipped; their children are reported by their own element-added, which the hook also
  // sees.
  if (GST_IS_BIN(element)) return TRUE;
  // Tested in this order, so a typefind is never classed by its klass; an element with no factory
  // gets "" and falls through to the klass tests.
  if (std::strcmp(name, "typefind") == 0)
    g_signal_connect(element, "have-type", G_CALLBACK(on_have_type), nullptr);
  else if (klass_has(element, "Source", "Network"))
    probe_pad(element, "src", GST_PAD_PROBE_TYPE_BUFFER, on_buffer, FirstBytes);
  else if (klass_has(element, "Decoder", "Audio"))
    probe_pad(element, "src", GST_PAD_PROBE_TYPE_BUFFER, on_buffer, FirstDecoded);
  else if (klass_has(element, "Sink", "Audio")) {
    probe_pad(element, "sink", GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, on_sink_event, OutputCaps);
    probe_pad(element, "sink", GST_PAD_PROBE_TYPE_BUFFER, on_buffer, OutputFirstBuffer);
  }
  return TRUE;  // keep the hook
}

}  // namespace

void watch_stages() {
  // A hook on GstBin's element-added sees every element that goes into any bin, however deep.
  const guint signal = g_signal_lookup("element-added", GST_TYPE_BIN);
  // Detail 0, no data and no destroy notify: the hook is never removed here, so it lasts for the
  // rest of the process.
  g_signal_add_emission_hook(signal, 0, on_element_added, nullptr, nullptr);
}

void reset_stage_marks() {
  // After this the next start prints every stage again.
  for (auto& seen : g_seen)
    seen = false;
}

}  // namespace bench
