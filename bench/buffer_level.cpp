#include "buffer_level.h"

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "element_kind.h"
#include "player/engine/gst_handles.h"

namespace bench {
namespace {

// Weak: the engine makes and drops its pipeline's pieces as it likes; a try's new buffer
// replaces the last one.
GWeakRef g_queue;
GWeakRef g_stretcher;
// Bytes the HTTP source passed on and bytes the decoder took, since the newest source was made:
// what lies between them waits in the pipeline's queues, the network buffer and decodebin's own.
std::atomic<guint64> g_source_bytes{0};
std::atomic<guint64> g_decoder_bytes{0};

guint64 size_of(GstPadProbeInfo* info) {
  if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info)) return gst_buffer_get_size(buffer);
  if (GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info))
    return gst_buffer_list_calculate_size(list);
  return 0;
}

GstPadProbeReturn count_bytes(GstPad*, GstPadProbeInfo* info, gpointer counter) {
  static_cast<std::atomic<guint64>*>(counter)->fetch_add(size_of(info));
  return GST_PAD_PROBE_OK;
}

void count_on(GstElement* element, const char* pad_name, std::atomic<guint64>& counter) {
  player::GstObjectPtr<GstPad> pad(gst_element_get_static_pad(element, pad_name));
  if (pad)
    gst_pad_add_probe(
        pad.get(),
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        count_bytes, &counter, nullptr);
}

gboolean on_element_added(GSignalInvocationHint*, guint n, const GValue* values, gpointer) {
  if (n < 2) return TRUE;
  auto* element = GST_ELEMENT(g_value_get_object(&values[1]));
  if (GST_IS_BIN(element)) return TRUE;
  GstElementFactory* factory = gst_element_get_factory(element);
  if (factory != nullptr && std::strcmp(GST_OBJECT_NAME(factory), "queue2") == 0) {
    g_weak_ref_set(&g_queue, element);
  } else if (std::strcmp(GST_OBJECT_NAME(element), "stretcher") == 0) {
    g_weak_ref_set(&g_stretcher, element);
  } else if (klass_has(element, "Source", "Network")) {
    g_source_bytes = 0;
    g_decoder_bytes = 0;
    count_on(element, "src", g_source_bytes);
  } else if (klass_has(element, "Decoder", "Audio")) {
    count_on(element, "sink", g_decoder_bytes);
  }
  return TRUE;  // keep the hook
}

// The top of the bins that hold `element`.
player::GstObjectPtr<GstObject> top_of(GstElement* element) {
  player::GstObjectPtr<GstObject> top(GST_OBJECT(gst_object_ref(element)));
  while (player::GstObjectPtr<GstObject> up{gst_object_get_parent(top.get())})
    top = std::move(up);
  return top;
}

// Nanoseconds of decoded sound in the plain queues of `pipeline` (playsink's, before the sound
// output): what the stretched sound fills first, before the network buffer grows.
guint64 queued_after_decoder(GstObject* pipeline) {
  if (!GST_IS_BIN(pipeline)) return 0;
  guint64 total = 0;
  player::GstIteratorPtr elements(gst_bin_iterate_recurse(GST_BIN(pipeline)));
  GValue item = G_VALUE_INIT;
  bool more = true;
  while (more) {
    switch (gst_iterator_next(elements.get(), &item)) {
      case GST_ITERATOR_OK: {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory != nullptr && std::strcmp(GST_OBJECT_NAME(factory), "queue") == 0) {
          guint64 ns = 0;
          g_object_get(element, "current-level-time", &ns, nullptr);
          total += ns;
        }
        g_value_reset(&item);
        break;
      }
      case GST_ITERATOR_RESYNC:
        gst_iterator_resync(elements.get());
        total = 0;
        break;
      default:
        more = false;
    }
  }
  g_value_unset(&item);
  return total;
}

}  // namespace

void watch_buffer_level() {
  g_weak_ref_init(&g_queue, nullptr);
  g_weak_ref_init(&g_stretcher, nullptr);
  const guint signal = g_signal_lookup("element-added", GST_TYPE_BIN);
  g_signal_add_emission_hook(signal, 0, on_element_added, nullptr, nullptr);
}

void print_buffer_level() {
  guint queued = 0;
  gint percent = -1;
  gfloat tempo = 1.0f;
  guint64 decoded_ns = 0;
  if (player::GstObjectPtr<GstElement> queue{static_cast<GstElement*>(g_weak_ref_get(&g_queue))}) {
    g_object_get(queue.get(), "current-level-bytes", &queued, nullptr);
    decoded_ns = queued_after_decoder(top_of(queue.get()).get());
    // What the engine reads of the whole pipeline is this buffer's answer.
    player::GstQueryPtr query(gst_query_new_buffering(GST_FORMAT_TIME));
    player::GstObjectPtr<GstPad> src(gst_element_get_static_pad(queue.get(), "src"));
    if (src && gst_pad_query(src.get(), query.get()))
      gst_query_parse_buffering_percent(query.get(), nullptr, &percent);
  }
  if (player::GstObjectPtr<GstElement> stretcher{
          static_cast<GstElement*>(g_weak_ref_get(&g_stretcher))})
    g_object_get(stretcher.get(), "tempo", &tempo, nullptr);
  const guint64 in = g_source_bytes, out = g_decoder_bytes;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  std::printf("level %u %llu %llu %d %.4f %lld\n", queued,
              static_cast<unsigned long long>(in > out ? in - out : 0),
              static_cast<unsigned long long>(decoded_ns), percent, static_cast<double>(tempo),
              static_cast<long long>(ns));
  std::fflush(stdout);
}

}  // namespace bench
