#include "buffer_level.h"

#include <gst/gst.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "player/engine/gst_handles.h"

namespace bench {
namespace {

// Weak: the engine makes and drops its pipeline's pieces as it likes; a try's new buffer
// replaces the last one.
GWeakRef g_queue;
GWeakRef g_stretcher;

gboolean on_element_added(GSignalInvocationHint*, guint n, const GValue* values, gpointer) {
  if (n < 2) return TRUE;
  auto* element = GST_ELEMENT(g_value_get_object(&values[1]));
  GstElementFactory* factory = gst_element_get_factory(element);
  if (factory != nullptr && std::strcmp(GST_OBJECT_NAME(factory), "queue2") == 0)
    g_weak_ref_set(&g_queue, element);
  else if (std::strcmp(GST_OBJECT_NAME(element), "stretcher") == 0)
    g_weak_ref_set(&g_stretcher, element);
  return TRUE;  // keep the hook
}

}  // namespace

void watch_buffer_level() {
  g_weak_ref_init(&g_queue, nullptr);
  g_weak_ref_init(&g_stretcher, nullptr);
  const guint signal = g_signal_lookup("element-added", GST_TYPE_BIN);
  g_signal_add_emission_hook(signal, 0, on_element_added, nullptr, nullptr);
}

void print_buffer_level() {
  guint bytes = 0;
  gint percent = -1;
  gfloat tempo = 1.0f;
  if (player::GstObjectPtr<GstElement> queue{static_cast<GstElement*>(g_weak_ref_get(&g_queue))}) {
    g_object_get(queue.get(), "current-level-bytes", &bytes, nullptr);
    // What the engine reads of the whole pipeline is this buffer's answer.
    player::GstQueryPtr query(gst_query_new_buffering(GST_FORMAT_TIME));
    player::GstObjectPtr<GstPad> src(gst_element_get_static_pad(queue.get(), "src"));
    if (src && gst_pad_query(src.get(), query.get()))
      gst_query_parse_buffering_percent(query.get(), nullptr, &percent);
  }
  if (player::GstObjectPtr<GstElement> stretcher{
          static_cast<GstElement*>(g_weak_ref_get(&g_stretcher))})
    g_object_get(stretcher.get(), "tempo", &tempo, nullptr);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  std::printf("level %u %d %.4f %lld\n", bytes, percent, static_cast<double>(tempo),
              static_cast<long long>(ns));
  std::fflush(stdout);
}

}  // namespace bench
