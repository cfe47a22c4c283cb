/*
 * Registers the reader element type as a static element, ranked above primary, once per process
 * however often it is called.
 */
#include "player/engine/reader/register.h"

#include <mutex>

#include <gst/gst.h>

#include "player/engine/reader/stream_reader_element.h"

namespace player::reader {

void register_element() {
  static std::once_flag once;
  std::call_once(once, [] {
    gst_element_register(nullptr, "sorvantisrc", GST_RANK_PRIMARY + 100,
                         stream_reader_element_type());
  });
}

}  // namespace player::reader
