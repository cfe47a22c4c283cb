#pragma once

#include <gst/gst.h>

#include <cstring>

namespace bench {

// Whether an element's class names both `a` and `b` ("Source" and "Network": an HTTP source;
// "Decoder" and "Audio": an audio decoder): how the bench's watchers know the elements of a
// pipeline they did not build.
inline bool klass_has(GstElement* element, const char* a, const char* b) {
  const char* klass =
      gst_element_class_get_metadata(GST_ELEMENT_GET_CLASS(element), GST_ELEMENT_METADATA_KLASS);
  return klass != nullptr && std::strstr(klass, a) != nullptr && std::strstr(klass, b) != nullptr;
}

}  // namespace bench
