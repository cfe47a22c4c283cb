/*
 * Answers two questions about the sound output by searching all of the pipeline's elements, nested
 * bins included, with find_inside. is_stand_in looks for a fake sink whose parent is the automatic
 * audio sink. has_no_device finds the first audio sink that is no bin and asks which formats its
 * sink pad accepts; an empty answer means there is no device.
 */
#include "player/engine/audio_output.h"

#include <functional>
#include <string_view>

#include "player/engine/gst_handles.h"

namespace player::audio_output {
namespace {

bool made_by(GstElement* element, std::string_view factory_name) {
  GstElementFactory* factory = gst_element_get_factory(element);
  return factory && factory_name == GST_OBJECT_NAME(factory);
}

// The first element anywhere inside `bin` for which `wanted` holds; null if none.
GstElementPtr find_inside(GstElement* bin, const std::function<bool(GstElement*)>& wanted) {
  // When the bin changes during the walk, the iterator resyncs and starts over, so an element
  // already rejected is tested again. A match is kept with its own reference, because
  // g_value_reset releases the one item holds.
  GstIteratorPtr elements(gst_bin_iterate_recurse(GST_BIN(bin)));
  GstElementPtr found;
  GValue item = G_VALUE_INIT;
  bool more = true;
  while (more && !found) {
    switch (gst_iterator_next(elements.get(), &item)) {
      case GST_ITERATOR_OK: {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        if (wanted(element)) found.reset(GST_ELEMENT(gst_object_ref(element)));
        g_value_reset(&item);
        break;
      }
      case GST_ITERATOR_RESYNC:
        gst_iterator_resync(elements.get());
        break;
      default:
        more = false;
    }
  }
  g_value_unset(&item);
  return found;
}

// The element that hands the sound to the device: a sink for audio that is no bin (the
// automatic output is a bin around the one it chose).
bool plays_sound(GstElement* element) {
  // Bins are skipped because the automatic output is a bin around the sink it chose. The class
  // string must contain Audio, so sinks for other media never match.
  if (GST_IS_BIN(element) || !GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK)) return false;
  GstElementFactory* factory = gst_element_get_factory(element);
  const char* klass =
      factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
  return klass && std::string_view(klass).find("Audio") != std::string_view::npos;
}

}  // namespace

bool is_stand_in(GstElement* pipeline) {
  return find_inside(pipeline, [](GstElement* element) {
           if (!made_by(element, "fakesink") && !made_by(element, "fakeaudiosink")) return false;
           GstObjectPtr<GstObject> parent(gst_object_get_parent(GST_OBJECT(element)));
           return parent && GST_IS_ELEMENT(parent.get()) &&
                  made_by(GST_ELEMENT(parent.get()), "autoaudiosink");
         }) != nullptr;
}

bool has_no_device(GstElement* pipeline) {
  GstElementPtr sink = find_inside(pipeline, plays_sound);
  // No audio sink, no sink pad, or a failed query all count as a device being there; only an empty
  // caps answer reports none.
  if (!sink) return false;
  GstObjectPtr<GstPad> pad(gst_element_get_static_pad(sink.get(), "sink"));
  if (!pad) return false;
  GstCapsPtr formats(gst_pad_query_caps(pad.get(), nullptr));
  return formats && gst_caps_is_empty(formats.get());
}

}  // namespace player::audio_output
