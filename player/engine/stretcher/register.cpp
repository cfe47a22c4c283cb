/*
 * Registers the stretcher element type under its name without a plugin, once per process however
 * often this is called.
 */
#include "player/engine/stretcher/register.h"

#include <mutex>

#include <gst/gst.h>

#include "player/engine/stretcher/stretcher_element.h"

namespace player::stretcher {

void register_element() {
  static std::once_flag once;
  std::call_once(once, [] {
    gst_element_register(nullptr, "sorvantistretcher", GST_RANK_NONE, stretcher_element_type());
  });
}

}  // namespace player::stretcher
