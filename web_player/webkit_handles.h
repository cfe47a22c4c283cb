#pragma once

#include <memory>
#include <vector>

#include <glib-object.h>

// Owners for the GLib and WebKit handles the browser holds, so that no code outside them ever
// unrefs or disconnects by hand.
namespace web_player {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Shared ownership of a GObject: the last holder unrefs it.
template <typename T>
std::shared_ptr<T> share_gobject(T* owned) {
  return std::shared_ptr<T>(owned, [](T* p) { g_object_unref(p); });
}

// Signal handlers connected to one object, disconnected together when dropped: no signal
// reaches a handler whose object is gone.
class SignalGuard {
 public:
  explicit SignalGuard(gpointer instance) : instance_(instance) {}
  ~SignalGuard() {
    for (gulong id : ids_)
      g_signal_handler_disconnect(instance_, id);
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  void connect(const char* signal, GCallback callback, gpointer data) {
    ids_.push_back(g_signal_connect(instance_, signal, callback, data));
  }

 private:
  gpointer instance_;
  std::vector<gulong> ids_;
};

}  // namespace web_player
