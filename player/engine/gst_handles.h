#pragma once

#include <memory>
#include <string>

#include <glib.h>
#include <gst/gst.h>

// Owners for the GLib and GStreamer handles the engine holds, so that no code outside them
// ever unrefs or frees by hand.
namespace player {

struct GstObjectUnref {
  void operator()(gpointer object) const { gst_object_unref(object); }
};
struct GstMessageUnref {
  void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct GstTagListUnref {
  void operator()(GstTagList* tags) const { gst_tag_list_unref(tags); }
};
struct GstCapsUnref {
  void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
struct GstStructureFree {
  void operator()(GstStructure* s) const { gst_structure_free(s); }
};
struct GstUriUnref {
  void operator()(GstUri* uri) const { gst_uri_unref(uri); }
};
struct GstIteratorFree {
  void operator()(GstIterator* it) const { gst_iterator_free(it); }
};
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};

template <typename T>
using GstObjectPtr = std::unique_ptr<T, GstObjectUnref>;
using GstElementPtr = GstObjectPtr<GstElement>;
using GstBusPtr = GstObjectPtr<GstBus>;
using GstMessagePtr = std::unique_ptr<GstMessage, GstMessageUnref>;
using GstTagListPtr = std::unique_ptr<GstTagList, GstTagListUnref>;
using GstCapsPtr = std::unique_ptr<GstCaps, GstCapsUnref>;
using GstStructurePtr = std::unique_ptr<GstStructure, GstStructureFree>;
using GstUriPtr = std::unique_ptr<GstUri, GstUriUnref>;
using GstIteratorPtr = std::unique_ptr<GstIterator, GstIteratorFree>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
// A plain GObject (GIO's sockets, streams, cancellables).
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GCharPtr = std::unique_ptr<gchar, GFree>;

// A string GLib handed over to us, as std::string ("" for null).
inline std::string take_string(gchar* owned) {
  GCharPtr p(owned);
  return p ? std::string(p.get()) : std::string();
}

}  // namespace player
