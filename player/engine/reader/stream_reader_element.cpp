/*
 * Wraps StreamReader as a GStreamer push source for http, https, icy and icyx addresses. Each
 * GObject instance owns one heap-allocated SourceState, created in sorvanti_src_init and deleted
 * in finalize, and every vfunc reaches it through state_of. start() builds a StreamReader from the
 * location, user-agent and station-mode properties. Each create() call then pulls one Chunk on the
 * streaming thread and turns it into a buffer, end of stream, flushing or an element error. The
 * reader reports back through the ReaderEvents overrides, which post element messages and store
 * tags that are pushed ahead of a later buffer; unlock() cancels the current GCancellable so a
 * blocked read returns, and unlock_stop() puts a fresh one in its place.
 */
#include "player/engine/reader/stream_reader_element.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <gio/gio.h>
#include <gst/base/gstpushsrc.h>

#include "player/engine/gst_handles.h"
#include "player/engine/reader/location.h"
#include "player/engine/reader/stream_reader.h"
#include "player/engine/tag_text.h"

namespace player::reader {
namespace {

// Used until the user-agent property is set, and again whenever it is set to null.
constexpr const char* kDefaultUserAgent = "Sorvanti/1.0";

// The element's own state. What properties and unlock() touch from other threads is behind
// the mutex; the reader and the tags are the streaming thread's alone (start and stop run
// while it is parked).
class SourceState : public ReaderEvents {
 public:
  // The element owns this state and deletes it in finalize, so the pointer is kept without a
  // reference of its own; the cancellable starts uncancelled.
  explicit SourceState(GstElement* element)
      : element_(element), cancellable_(g_cancellable_new()) {}

  void set_location(const char* location) {
    std::lock_guard lock(mutex_);
    // A null location is stored as the empty string.
    location_ = location ? location : "";
  }
  std::string location() {
    std::lock_guard lock(mutex_);
    return location_;
  }
  void set_user_agent(const char* agent) {
    std::lock_guard lock(mutex_);
    // Setting null brings back the default agent rather than sending none.
    user_agent_ = agent ? agent : kDefaultUserAgent;
  }
  std::string user_agent() {
    std::lock_guard lock(mutex_);
    return user_agent_;
  }
  void set_station(bool station) {
    std::lock_guard lock(mutex_);
    station_mode_ = station;
  }
  bool station() {
    std::lock_guard lock(mutex_);
    return station_mode_;
  }
  // Where the stream came from after its redirects, for the URI query: a playlist's entries are
  // relative to that. Empty until a server answered without sending us on.
  std::string arrived_at(bool& for_good) {
    // Both values are read under one lock, so the pair always matches what a single arrived_at()
    // event wrote.
    std::lock_guard lock(mutex_);
    for_good = moved_for_good_;
    return arrived_at_;
  }

  // Blocking reads end at once, so the pipeline can always be taken down.
  void unlock() {
    std::lock_guard lock(mutex_);
    // Cancelling wakes a read blocked in next(), or a wait between retries, which then returns
    // Cancelled, so create() answers GST_FLOW_FLUSHING.
    g_cancellable_cancel(cancellable_.get());
  }
  void unlock_stop() {
    std::lock_guard lock(mutex_);
    // A cancelled GCancellable stays cancelled, so a new one is put in place; a read still holding
    // the old one keeps its own reference from current_cancellable().
    cancellable_.reset(g_cancellable_new());
  }

  bool start() {
    // The location is copied once here, so setting the property later changes only the next start.
    auto location = parse_location(this->location());
    if (!location) {
      // The debug text drops any credentials from the address before it is posted.
      GST_ELEMENT_ERROR(element_, RESOURCE, NOT_FOUND, ("Not a stream address"),
                        ("%s", without_credentials(this->location()).c_str()));
      return false;
    }
    const bool as_station = station();
    // The reader calls back into this object as its ReaderEvents, so it is released in stop(),
    // before this state can go.
    reader_ =
        std::make_unique<StreamReader>(std::move(*location), Request{user_agent(), as_station},
                                       as_station ? ReadAs::Station : ReadAs::File, *this);
    {
      // Cleared under the mutex because the URI query reads these from another thread; a redirect
      // from the previous run must not be reported for this one.
      std::lock_guard lock(mutex_);
      arrived_at_.clear();
      moved_for_good_ = false;
    }
    // Tag state is per run: the last address's station name and title are dropped, and no tag may
    // go out before this run's first buffer.
    pushed_any_ = false;
    station_.clear();
    title_.reset();
    tags_due_ = false;
    return true;
  }
  // Once the reader is gone, create() returns GST_FLOW_FLUSHING until the next start.
  void stop() { reader_.reset(); }

  GstFlowReturn create(GstBuffer** out);

  // ReaderEvents, on the streaming thread.
  void answered(int status, const ResponseHead* head) override;
  void title(const std::string& raw) override {
    // Stored, not pushed: create() sends it as a tag event at the start of a later call, once a
    // buffer has gone out.
    title_ = tag_text(raw);
    tags_due_ = true;
  }
  void arrived_at(const Location& where, bool for_good) override {
    // The asked address is copied before taking the mutex, because location() locks the same
    // non-recursive mutex.
    const std::string asked = location();
    std::lock_guard lock(mutex_);
    // The address as given (credentials and all) when no redirect moved it.
    const auto given = parse_location(asked);
    const bool moved = !given || given->to_string() != where.to_string();
    arrived_at_ = moved ? where.to_string() : std::string();
    // Permanent only when the address moved and the reader reported every redirect as permanent.
    moved_for_good_ = moved && for_good;
  }
  void connection_lost() override { post_connection("lost"); }
  void connection_back() override { post_connection("back"); }

 private:
  GObjectPtr<GCancellable> current_cancellable() {
    std::lock_guard lock(mutex_);
    // The extra reference keeps this cancellable alive through next() even if unlock_stop() swaps
    // in a new one meanwhile.
    return GObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(cancellable_.get())));
  }
  void post_connection(const char* what) { post_reader_message("connection", what); }
  // Posts an element message named sorvanti-reader with one string field, such as connection=lost
  // or answer=complete.
  void post_reader_message(const char* field, const char* value) {
    gst_element_post_message(
        element_, gst_message_new_element(
                      GST_OBJECT(element_),
                      gst_structure_new("sorvanti-reader", field, G_TYPE_STRING, value, nullptr)));
  }
  void post_failure(const chunk::Failed& failed);
  void push_due_tags();
  static GstBuffer* buffer_of(chunk::Audio& audio);

  GstElement* element_;
  std::mutex mutex_;
  std::string location_;
  std::string user_agent_ = kDefaultUserAgent;
  bool station_mode_ = false;
  std::string arrived_at_;
  bool moved_for_good_ = false;
  GObjectPtr<GCancellable> cancellable_;

  std::unique_ptr<StreamReader> reader_;
  bool pushed_any_ = false;  // a tag may only follow the stream's start, sent with the first buffer
  std::string station_;
  std::optional<std::string> title_;
  bool tags_due_ = false;
};

void SourceState::answered(int status, const ResponseHead* head) {
  // Built even when no head came, so the status is always posted; it is freed after the outer
  // structure has taken its own copy.
  GstStructure* fields = gst_structure_new_empty("response-headers");
  if (head) {
    if (auto name = head->field("icy-name")) {
      gst_structure_set(fields, "icy-name", G_TYPE_STRING, name->c_str(), nullptr);
      station_ = tag_text(*name);
      // A station name that reduces to empty text does not make tags due by itself, but tags
      // already due stay due.
      tags_due_ = !station_.empty() || tags_due_;
    }
    if (auto type = head->field("Content-Type"))
      gst_structure_set(fields, "content-type", G_TYPE_STRING, type->c_str(), nullptr);
  }
  // The uri field is the address as asked, without credentials, not where a redirect led.
  GstStructure* s = gst_structure_new("http-headers", "uri", G_TYPE_STRING,
                                      without_credentials(location()).c_str(), "http-status-code",
                                      G_TYPE_UINT, static_cast<guint>(status), "response-headers",
                                      GST_TYPE_STRUCTURE, fields, nullptr);
  gst_structure_free(fields);
  gst_element_post_message(element_, gst_message_new_element(GST_OBJECT(element_), s));
}

void SourceState::push_due_tags() {
  // Before the first buffer nothing is sent and the due flag stays set, so earlier tags go out at
  // the start of the next call.
  if (!tags_due_ || !pushed_any_) return;
  tags_due_ = false;
  GstTagList* tags = gst_tag_list_new_empty();
  // Each event carries both the station and the title known so far, replacing earlier values, so a
  // new title keeps the station name.
  if (!station_.empty())
    gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_ORGANIZATION, station_.c_str(), nullptr);
  if (title_)
    gst_tag_list_add(tags, GST_TAG_MERGE_REPLACE, GST_TAG_TITLE, title_->c_str(), nullptr);
  gst_pad_push_event(GST_BASE_SRC_PAD(element_), gst_event_new_tag(tags));
}

GstBuffer* SourceState::buffer_of(chunk::Audio& audio) {
  // The bytes move into a heap string that the buffer owns; the destroy callback deletes it when
  // the memory is released, so the audio is never copied.
  auto* bytes = new std::string(std::move(audio.bytes));
  GstBuffer* buffer = gst_buffer_new_wrapped_full(
      GST_MEMORY_FLAG_READONLY, bytes->data(), bytes->size(), 0, bytes->size(), bytes,
      [](gpointer owned) { delete static_cast<std::string*>(owned); });
  // Marks a buffer that does not continue the previous one, as after a drop that could not be
  // joined to what was already played.
  if (audio.discontinuous) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
  return buffer;
}

GstFlowReturn SourceState::create(GstBuffer** out) {
  // Without a reader (after stop, or before a start that succeeded) the loop ends by flushing, not
  // with an error.
  if (!reader_) return GST_FLOW_FLUSHING;
  // Tags go before the read, so a title told while the previous chunk was read goes out ahead of
  // the audio read now.
  push_due_tags();
  GObjectPtr<GCancellable> cancellable = current_cancellable();
  Chunk next = reader_->next(cancellable.get());
  if (auto* audio = std::get_if<chunk::Audio>(&next)) {
    *out = buffer_of(*audio);
    // Set after the buffer is made, so the first tags follow the start of the stream, not precede
    // it.
    pushed_any_ = true;
    return GST_FLOW_OK;
  }
  if (auto* end = std::get_if<chunk::End>(&next)) {
    // Told before the end travels down to the sound output, so it is known when that is reached.
    if (end->complete) post_reader_message("answer", "complete");
    return GST_FLOW_EOS;
  }
  if (std::holds_alternative<chunk::Cancelled>(next)) return GST_FLOW_FLUSHING;
  // Failed is the only alternative left, so std::get cannot throw here.
  post_failure(std::get<chunk::Failed>(next));
  return GST_FLOW_ERROR;
}

// The error's "cause" detail names what went wrong where GStreamer's error codes cannot: the
// engine tells the listener a certificate from a proxy's refusal by it.
const char* cause_of(chunk::Failed::Kind kind) {
  // NotFound, TimedOut, HostNotFound and Other carry an empty cause; only the four kinds below
  // name one.
  switch (kind) {
    case chunk::Failed::Kind::CertificateRejected:
      return "certificate";
    case chunk::Failed::Kind::ProxyRefused:
      return "proxy-refused";
    case chunk::Failed::Kind::ProxyAuthRequired:
      return "proxy-credentials";
    case chunk::Failed::Kind::NotHttp:
      return "not-http";
    default:
      return "";
  }
}

void SourceState::post_failure(const chunk::Failed& failed) {
  const char* cause = cause_of(failed.kind);
  const char* text = failed.message.c_str();
  const char* debug = failed.debug.c_str();
  // NotFound maps to NOT_FOUND, TimedOut to READ, and every other kind to OPEN_READ, where only
  // the cause detail tells them apart.
  switch (failed.kind) {
    case chunk::Failed::Kind::NotFound:
      GST_ELEMENT_ERROR_WITH_DETAILS(element_, RESOURCE, NOT_FOUND, ("%s", text), ("%s", debug),
                                     ("cause", G_TYPE_STRING, cause, nullptr));
      break;
    case chunk::Failed::Kind::TimedOut:
      GST_ELEMENT_ERROR_WITH_DETAILS(element_, RESOURCE, READ, ("%s", text), ("%s", debug),
                                     ("cause", G_TYPE_STRING, cause, nullptr));
      break;
    default:
      GST_ELEMENT_ERROR_WITH_DETAILS(element_, RESOURCE, OPEN_READ, ("%s", text), ("%s", debug),
                                     ("cause", G_TYPE_STRING, cause, nullptr));
  }
}

}  // namespace
}  // namespace player::reader

// The GObject type, in GLib's C conventions.
extern "C" {

// The parent must come first so the instance can be cast to GstPushSrc; state points to the C++
// side for the object's whole life.
struct SorvantiSrc {
  GstPushSrc parent;
  player::reader::SourceState* state;
};
struct SorvantiSrcClass {
  GstPushSrcClass parent_class;
};

// Declared ahead because G_DEFINE_TYPE_WITH_CODE names it when adding the URI handler interface.
static void sorvanti_src_uri_handler_init(gpointer iface, gpointer data);

// Defines sorvanti_src_get_type and sorvanti_src_parent_class, and expects sorvanti_src_init and
// sorvanti_src_class_init below.
G_DEFINE_TYPE_WITH_CODE(SorvantiSrc, sorvanti_src, GST_TYPE_PUSH_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, sorvanti_src_uri_handler_init))

}  // extern "C"

namespace {

// PROP_0 takes id 0, which GObject does not allow for a property.
enum { PROP_0, PROP_LOCATION, PROP_USER_AGENT, PROP_STATION };

player::reader::SourceState& state_of(gpointer object) {
  // Any pointer to the instance works here (GObject, GstBaseSrc, GstURIHandler), since each one is
  // the same object cast.
  return *reinterpret_cast<SorvantiSrc*>(object)->state;
}

// One src pad that always exists, with any caps: the bytes carry no type, and what they hold is
// left to the elements downstream.
GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

void set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  switch (id) {
    case PROP_LOCATION:
      state_of(object).set_location(g_value_get_string(value));
      break;
    case PROP_USER_AGENT:
      state_of(object).set_user_agent(g_value_get_string(value));
      break;
    case PROP_STATION:
      state_of(object).set_station(g_value_get_boolean(value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  }
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  switch (id) {
    case PROP_LOCATION:
      // location() returns a temporary copy; g_value_set_string copies it again before that
      // temporary is destroyed.
      g_value_set_string(value, state_of(object).location().c_str());
      break;
    case PROP_USER_AGENT:
      g_value_set_string(value, state_of(object).user_agent().c_str());
      break;
    case PROP_STATION:
      g_value_set_boolean(value, state_of(object).station());
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  }
}

void finalize(GObject* object) {
  // The C++ state is deleted first, and the parent's finalize then frees the instance.
  delete reinterpret_cast<SorvantiSrc*>(object)->state;
  G_OBJECT_CLASS(sorvanti_src_parent_class)->finalize(object);
}

GstURIType uri_type(GType) {
  return GST_URI_SRC;
}

const gchar* const* uri_protocols(GType) {
  static const gchar* const protocols[] = {"http", "https", "icy", "icyx", nullptr};
  return protocols;
}

gchar* uri_get(GstURIHandler* handler) {
  // The caller owns the returned copy and frees it with g_free.
  return g_strdup(state_of(handler).location().c_str());
}

// An address is taken only while the element is not running, and only one it can read.
gboolean uri_set(GstURIHandler* handler, const gchar* uri, GError** error) {
  GstState current;
  // The element's state is read under the object lock, which is what guards it.
  GST_OBJECT_LOCK(handler);
  current = GST_STATE(handler);
  GST_OBJECT_UNLOCK(handler);
  // Only NULL and READY accept an address, since start() reads it on the way to PAUSED.
  if (current == GST_STATE_PAUSED || current == GST_STATE_PLAYING) {
    g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_STATE,
                "The address cannot be changed while the stream is read");
    return FALSE;
  }
  // A refused address leaves the stored location as it was.
  if (!uri || !player::reader::parse_location(uri)) {
    g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_URI, "Not a stream address: %s",
                uri ? player::reader::without_credentials(uri).c_str() : "(none)");
    return FALSE;
  }
  state_of(handler).set_location(uri);
  return TRUE;
}

// The URI query answers where the stream really came from, so a playlist that was redirected
// resolves its entries against the right place.
gboolean query(GstBaseSrc* src, GstQuery* query) {
  if (GST_QUERY_TYPE(query) != GST_QUERY_URI)
    return GST_BASE_SRC_CLASS(sorvanti_src_parent_class)->query(src, query);
  auto& state = state_of(src);
  // The address as set always answers the query; a redirection is added only when a server moved
  // it.
  gst_query_set_uri(query, state.location().c_str());
  bool for_good = false;
  const std::string arrived = state.arrived_at(for_good);
  if (!arrived.empty()) {
    gst_query_set_uri_redirection(query, arrived.c_str());
    gst_query_set_uri_redirection_permanent(query, for_good);
  }
  return TRUE;
}

}  // namespace

extern "C" {

static void sorvanti_src_uri_handler_init(gpointer iface, gpointer) {
  auto* handler = static_cast<GstURIHandlerInterface*>(iface);
  handler->get_type = uri_type;
  handler->get_protocols = uri_protocols;
  handler->get_uri = uri_get;
  handler->set_uri = uri_set;
}

static void sorvanti_src_init(SorvantiSrc* self) {
  // Allocated once per instance; after this point it is never null until finalize.
  self->state = new player::reader::SourceState(GST_ELEMENT(self));
  // Bytes as they come; a radio has no size and no position to seek to.
  gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_BYTES);
  // Not live, so the pipeline prerolls on the first buffer as it would for a file.
  gst_base_src_set_live(GST_BASE_SRC(self), FALSE);
}

static void sorvanti_src_class_init(SorvantiSrcClass* klass) {
  auto* object_class = G_OBJECT_CLASS(klass);
  object_class->set_property = set_property;
  object_class->get_property = get_property;
  object_class->finalize = finalize;
  // The names and blurbs are literals, so GObject need not copy them.
  const auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(
      object_class, PROP_LOCATION,
      g_param_spec_string("location", "Location", "The station's address", nullptr, flags));
  // Its default is the same agent SourceState starts with, so reading the property before setting
  // it gives a true answer.
  g_object_class_install_property(
      object_class, PROP_USER_AGENT,
      g_param_spec_string("user-agent", "User-Agent", "How the player names itself to servers",
                          player::reader::kDefaultUserAgent, flags));
  // False by default: an address is read as a plain file unless this property is set.
  g_object_class_install_property(
      object_class, PROP_STATION,
      g_param_spec_boolean("station-mode", "Station mode",
                           "Read the address as a live station: now-playing titles, and drops "
                           "mended with a new connection joined to the old; otherwise as a "
                           "plain file that ends with its answer",
                           FALSE, flags));

  auto* element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(
      element_class, "Sorvanti stream reader", "Source/Network",
      "Reads an internet radio station over HTTP or ICY and keeps it flowing across drops",
      "Sorvanti");

  auto* base_class = GST_BASE_SRC_CLASS(klass);
  // Fails when the location does not parse, after an element error has already been posted.
  base_class->start = [](GstBaseSrc* src) -> gboolean { return state_of(src).start(); };
  base_class->stop = [](GstBaseSrc* src) -> gboolean {
    state_of(src).stop();
    return TRUE;
  };
  // Neither a station nor, for now, a file is read from anywhere but its start: a seek is refused.
  base_class->is_seekable = [](GstBaseSrc*) -> gboolean { return FALSE; };
  base_class->query = query;
  // The base class calls this from another thread to wake a blocked create(), and unlock_stop
  // before streaming resumes.
  base_class->unlock = [](GstBaseSrc* src) -> gboolean {
    state_of(src).unlock();
    return TRUE;
  };
  base_class->unlock_stop = [](GstBaseSrc* src) -> gboolean {
    state_of(src).unlock_stop();
    return TRUE;
  };
  // Each call hands back exactly one buffer, or the flow return that ends streaming.
  GST_PUSH_SRC_CLASS(klass)->create = [](GstPushSrc* src, GstBuffer** out) {
    return state_of(src).create(out);
  };
}

}  // extern "C"

namespace player::reader {

GType stream_reader_element_type() {
  // The first call registers the type with GObject; later calls return the same GType.
  return sorvanti_src_get_type();
}

}  // namespace player::reader
