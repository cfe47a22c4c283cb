/*
 * Holds its own reference on the bus and hands each message, through a static callback, to the
 * stored handler, returning G_SOURCE_CONTINUE so the watch stays installed.
 */
#include "player/engine/bus_watch.h"

#include <utility>

namespace player {

BusWatch::BusWatch(GstBus* bus, Handler handler)
    : bus_(GST_BUS(gst_object_ref(bus))), handler_(std::move(handler)) {
  gst_bus_add_watch(bus_.get(), &BusWatch::on_message, this);
}

BusWatch::~BusWatch() {
  gst_bus_remove_watch(bus_.get());
}

gboolean BusWatch::on_message(GstBus*, GstMessage* message, gpointer self) {
  static_cast<BusWatch*>(self)->handler_(message);
  return G_SOURCE_CONTINUE;
}

}  // namespace player
