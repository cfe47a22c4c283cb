/*
 * Each deleter is a stateless functor handed to std::unique_ptr, so an owner stays one pointer
 * wide and releases its handle once, when it is reset or leaves scope. The aliases at the end pair
 * each GStreamer type with its release call and bring GLib's owners from base/ into this
 * namespace, so the engine names them all alike.
 */
#pragma once

#include <memory>
#include <string>

#include <gst/gst.h>

#include "base/glib_handles.h"

// Owners for the GStreamer handles the engine holds (GLib's own are in base/), so that no code
// outside them ever unrefs or frees by hand.
namespace player {

// Taking gpointer lets this one deleter serve every GstObject subtype (elements, buses);
// unique_ptr never calls it for null.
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
// A GstStructure has no reference count, so it is freed, and only one not owned by a message or
// caps belongs here.
struct GstStructureFree {
  void operator()(GstStructure* s) const { gst_structure_free(s); }
};
struct GstUriUnref {
  void operator()(GstUri* uri) const { gst_uri_unref(uri); }
};
struct GstQueryUnref {
  void operator()(GstQuery* query) const { gst_query_unref(query); }
};
struct GstBufferUnref {
  void operator()(GstBuffer* buffer) const { gst_buffer_unref(buffer); }
};
struct GstEventUnref {
  void operator()(GstEvent* event) const { gst_event_unref(event); }
};
// Iterators are freed, not unreffed, like structures.
struct GstIteratorFree {
  void operator()(GstIterator* it) const { gst_iterator_free(it); }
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
using GstQueryPtr = std::unique_ptr<GstQuery, GstQueryUnref>;
using GstBufferPtr = std::unique_ptr<GstBuffer, GstBufferUnref>;
using GstEventPtr = std::unique_ptr<GstEvent, GstEventUnref>;
using base::GCharPtr;
using base::GErrorPtr;
using base::GObjectPtr;
using base::take_string;

}  // namespace player
