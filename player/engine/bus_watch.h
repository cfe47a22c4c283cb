#pragma once

#include <functional>

#include <gst/gst.h>

#include "player/engine/gst_handles.h"

namespace player {

// Delivers a bus's messages to a handler on the GLib main loop, for as long as it lives.
// Dropping it removes the watch, so no message reaches a handler that is gone.
class BusWatch {
 public:
  using Handler = std::function<void(GstMessage*)>;

  BusWatch(GstBus* bus, Handler handler);
  ~BusWatch();
  BusWatch(const BusWatch&) = delete;
  BusWatch& operator=(const BusWatch&) = delete;

 private:
  static gboolean on_message(GstBus* bus, GstMessage* message, gpointer self);

  GstBusPtr bus_;
  Handler handler_;
};

}  // namespace player
