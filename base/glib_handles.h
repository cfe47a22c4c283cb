#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glib-object.h>

// Owners for what GLib hands over, so that no code outside them ever frees, unrefs or
// disconnects by hand.
namespace base {

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct GUriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
struct GStrvFree {
  void operator()(gchar** strv) const { g_strfreev(strv); }
};
struct GMainContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
// A source is taken off its context as well as unreferenced: it must not fire once its owner
// has gone.
struct GSourceDestroy {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};

using GCharPtr = std::unique_ptr<gchar, GFree>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;
using GStrvPtr = std::unique_ptr<gchar*, GStrvFree>;
using GUriPtr = std::unique_ptr<GUri, GUriUnref>;
using GMainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;
using GSourcePtr = std::unique_ptr<GSource, GSourceDestroy>;
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A string GLib handed over to us, as std::string ("" for null).
inline std::string take_string(gchar* owned) {
  GCharPtr p(owned);
  return p ? std::string(p.get()) : std::string();
}

// Shared ownership of a GObject: the last holder unrefs it.
template <typename T>
std::shared_ptr<T> share_gobject(T* owned) {
  return std::shared_ptr<T>(owned, GObjectUnref());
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

}  // namespace base
