/*
 * Turns a raw GstMessage into one bus::Note value, so the engine never reads GStreamer structures
 * itself. read switches on the message type. Errors and audio-sink warnings go through
 * read_report, which copies the domain, code, origin, message, debug text and any cause, while
 * element messages are told apart by their structure's name. Anything the engine has no use for,
 * including a tag message with neither station nor title, comes back as std::monostate.
 */
#include "player/engine/bus_note.h"

#include <cstring>

#include <gst/pbutils/missing-plugins.h>

#include "player/engine/gst_handles.h"
#include "player/engine/tag_text.h"

namespace player::bus {
namespace {

// A domain outside GStreamer's four maps to Other, so such errors can still be classified.
ErrorDomain domain_of(const GError* e) {
  if (e->domain == GST_CORE_ERROR) return ErrorDomain::Core;
  if (e->domain == GST_LIBRARY_ERROR) return ErrorDomain::Library;
  if (e->domain == GST_RESOURCE_ERROR) return ErrorDomain::Resource;
  if (e->domain == GST_STREAM_ERROR) return ErrorDomain::Stream;
  return ErrorDomain::Other;
}

// The posting element is classified in order: a URI source, checked before the class string, is
// the network source; an element whose class names both Sink and Audio is the audio sink. Anything
// that is not an element or has no factory is Elsewhere.
ErrorOrigin origin_of(GstObject* src) {
  if (!GST_IS_ELEMENT(src)) return ErrorOrigin::Elsewhere;
  GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(src));
  if (!factory) return ErrorOrigin::Elsewhere;
  if (GST_IS_URI_HANDLER(src) && gst_uri_handler_get_uri_type(GST_URI_HANDLER(src)) == GST_URI_SRC)
    return ErrorOrigin::NetworkSource;
  const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
  if (klass && std::strstr(klass, "Sink") && std::strstr(klass, "Audio"))
    return ErrorOrigin::AudioSink;
  return ErrorOrigin::Elsewhere;
}

ErrorReport read_report(GstMessage* message) {
  GError* raw_error = nullptr;
  gchar* raw_debug = nullptr;
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
    gst_message_parse_error(message, &raw_error, &raw_debug);
  else
    gst_message_parse_warning(message, &raw_error, &raw_debug);
  GErrorPtr error(raw_error);
  ErrorReport report;
  report.domain = domain_of(error.get());
  report.code = error->code;
  report.origin = origin_of(GST_MESSAGE_SRC(message));
  report.message = error->message ? error->message : "";
  report.debug = take_string(raw_debug);
  const GstStructure* details = nullptr;
  // Only error messages are asked for details here, so a warning's report always has an empty
  // cause.
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
    gst_message_parse_error_details(message, &details);
  if (const char* cause = details ? gst_structure_get_string(details, "cause") : nullptr)
    report.cause = cause;
  return report;
}

Note read_warning(GstMessage* message) {
  ErrorReport report = read_report(message);
  // Warnings from any element other than the audio sink are dropped.
  if (report.origin != ErrorOrigin::AudioSink) return std::monostate{};
  return AudioOutputWarning{std::move(report)};
}

std::optional<std::string> tag_string(const GstTagList* tags, const char* tag) {
  gchar* value = nullptr;
  // A tag missing from the list gives nullopt, which lets the engine tell "no title" from an empty
  // title; text that is present goes through tag_text.
  if (!gst_tag_list_get_string(tags, tag, &value)) return std::nullopt;
  return tag_text(take_string(value));
}

Note read_tags(GstMessage* message) {
  GstTagList* raw = nullptr;
  gst_message_parse_tag(message, &raw);
  GstTagListPtr tags(raw);
  Tags note{tag_string(tags.get(), GST_TAG_ORGANIZATION), tag_string(tags.get(), GST_TAG_TITLE)};
  // A tag message with neither organization nor title is no note at all.
  if (!note.station && !note.title) return std::monostate{};
  return note;
}

Note read_http_headers(const GstStructure* s) {
  // The status stays 0 when the structure has no status field.
  HttpAnswer answer{0, {}};
  guint status = 0;
  if (gst_structure_get_uint(s, "http-status-code", &status))
    answer.status = static_cast<int>(status);
  GstStructure* raw_headers = nullptr;
  // gst_structure_get hands back a copy of the nested headers structure for the caller to free,
  // hence the owning pointer.
  if (gst_structure_get(s, "response-headers", GST_TYPE_STRUCTURE, &raw_headers, nullptr)) {
    GstStructurePtr headers(raw_headers);
    if (const char* name = headers ? gst_structure_get_string(headers.get(), "icy-name") : nullptr)
      answer.station_name = tag_text(name);
  }
  return answer;
}

Note read_element(GstMessage* message) {
  const GstStructure* s = gst_message_get_structure(message);
  if (!s) return std::monostate{};
  if (gst_structure_has_name(s, "http-headers")) return read_http_headers(s);
  // The stream reader's own messages. An answer field is checked first, and only "complete" means
  // anything; otherwise a connection field of "lost" gives lost, and any other value gives back.
  if (gst_structure_has_name(s, "sorvanti-reader")) {
    if (const char* answer = gst_structure_get_string(s, "answer"))
      return std::strcmp(answer, "complete") == 0 ? Note(AnswerComplete{}) : std::monostate{};
    const char* connection = gst_structure_get_string(s, "connection");
    if (!connection) return std::monostate{};
    return ReaderConnection{std::strcmp(connection, "lost") == 0};
  }
  if (gst_is_missing_plugin_message(message)) {
    const GstCaps* caps = nullptr;
    // The caps come back owned by the caller, so owned frees them. A missing-plugin message
    // without usable caps is still reported, as application/unknown.
    if (gst_structure_get(s, "detail", GST_TYPE_CAPS, &caps, nullptr) && caps) {
      GstCapsPtr owned(const_cast<GstCaps*>(caps));
      const GstStructure* first = gst_caps_get_structure(caps, 0);
      if (first) return MissingPlugin{gst_structure_get_name(first)};
    }
    return MissingPlugin{"application/unknown"};
  }
  return std::monostate{};
}

}  // namespace

Note read(GstMessage* message, GstElement* pipeline) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
      return Error{read_report(message)};
    case GST_MESSAGE_WARNING:
      return read_warning(message);
    case GST_MESSAGE_BUFFERING: {
      gint percent = 0;
      gst_message_parse_buffering(message, &percent);
      return Buffering{percent};
    }
    case GST_MESSAGE_STATE_CHANGED: {
      // Only the pipeline's own state changes count; every child element posts these as well.
      if (GST_MESSAGE_SRC(message) != GST_OBJECT(pipeline)) return std::monostate{};
      GstState old_state, new_state, pending;
      gst_message_parse_state_changed(message, &old_state, &new_state, &pending);
      return PipelineState{new_state};
    }
    case GST_MESSAGE_TAG:
      return read_tags(message);
    case GST_MESSAGE_ELEMENT:
      return read_element(message);
    case GST_MESSAGE_EOS:
      return EndOfStream{};
    default:
      return std::monostate{};
  }
}

}  // namespace player::bus
