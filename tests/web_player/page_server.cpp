/*
 * An HTTP test server on libsoup. The constructor listens on a free IPv4 loopback port and routes
 * every request to on_request. on_request counts the request, records its path, query and body,
 * then picks the registered page or an empty 404. Complete pages are answered at once, or paused
 * and answered later by a Delayed timer. Every other ending steals the connection into a
 * TakenOver, which writes the raw response itself. Both kinds are owned by the server's vectors,
 * so destroying the server cancels their timers and closes stolen connections before libsoup is
 * disconnected.
 */
#include "tests/web_player/page_server.h"

#include <libsoup/soup.h>

#include <stdexcept>

#include "base/glib_handles.h"

namespace testsupport {

PageServer::PageServer() : server_(SOUP_SERVER(soup_server_new(nullptr, nullptr))) {
  GError* error = nullptr;
  // On failure, the GError's message is copied before the error is freed, then thrown.
  if (!soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string what = error->message;
    g_error_free(error);
    throw std::runtime_error("page server: " + what);
  }
  // Port 0 asked the system for a free port; the real one is read back from the first listening
  // URI.
  GSList* uris = soup_server_get_uris(server_.get());
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  // A null path makes this one handler answer every path. The cast is needed because on_request
  // takes void* in place of libsoup types the header does not include.
  soup_server_add_handler(server_.get(), nullptr,
                          reinterpret_cast<SoupServerCallback>(&PageServer::on_request), this,
                          nullptr);
}

// A connection libsoup handed over, answered by hand: the fault a page's server shows.
struct PageServer::TakenOver {
  PageServer* server;
  std::string path;
  base::GObjectPtr<GIOStream> stream;
  std::string body;
  // rounds counts write_more calls. At one call every 10 ms, the limit of 6000 is the promised
  // minute.
  guint timer = 0;
  int rounds = 0;

  // The pending timer is removed first so its callback never runs on a freed object; then the
  // stolen stream is closed.
  ~TakenOver() {
    if (timer != 0) g_source_remove(timer);
    g_io_stream_close(stream.get(), nullptr, nullptr);
  }
  void write(const std::string& bytes) {
    g_output_stream_write_all(g_io_stream_get_output_stream(stream.get()), bytes.data(),
                              bytes.size(), nullptr, nullptr, nullptr);
  }
  // The body once more, without waiting for a reader that does not read; false once the
  // reader has hung up or a minute has passed.
  bool write_more() {
    GError* error = nullptr;
    g_pollable_output_stream_write_nonblocking(
        G_POLLABLE_OUTPUT_STREAM(g_io_stream_get_output_stream(stream.get())), body.data(),
        body.size(), nullptr, &error);
    // WOULD_BLOCK only means the reader is not reading, and this round is skipped. Any other error
    // is counted as the reader hanging up.
    const bool full = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
    const bool gone = error != nullptr && !full;
    if (error != nullptr) g_error_free(error);
    if (gone) ++server->hang_ups_[path];
    // Returning false ends the GLib source, so timer is zeroed to keep the destructor from
    // removing it a second time.
    if (gone || ++rounds >= 6000) {
      timer = 0;
      return false;
    }
    return true;
  }
};

// An answer held back: the request's message, held until answered or dropped, and the timer
// that answers it.
struct PageServer::Delayed {
  PageServer* server;
  // A reference is held so the paused message outlives the request callback.
  base::GObjectPtr<GObject> message;
  Page page;
  guint timer = 0;

  // Removing the timer drops the held answer unsent.
  ~Delayed() {
    if (timer != 0) g_source_remove(timer);
  }
  static gboolean answer_now(gpointer self);
};

PageServer::~PageServer() {
  // Held answers and stolen connections go first, taking their timers with them, so none fires
  // into a disconnected server.
  taken_over_.clear();
  delayed_.clear();
  soup_server_disconnect(server_.get());
}

// A second add for the same path replaces the page.
void PageServer::add(const std::string& path, Page page) {
  pages_[path] = std::move(page);
}

std::string PageServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int PageServer::requests(const std::string& path) const {
  auto found = requests_.find(path);
  return found == requests_.end() ? 0 : found->second;
}

int PageServer::hang_ups(const std::string& path) const {
  auto found = hang_ups_.find(path);
  return found == hang_ups_.end() ? 0 : found->second;
}

namespace {

void answer(SoupServerMessage* message, const Page& page) {
  soup_server_message_set_status(message, static_cast<guint>(page.status), nullptr);
  // A body is set whenever there is one, and for every 200 even when empty, so an empty 200 still
  // carries a content type. Other statuses with no body send none.
  if (!page.body.empty() || page.status == 200)
    soup_server_message_set_response(message, page.content_type.c_str(), SOUP_MEMORY_COPY,
                                     page.body.data(), page.body.size());
}

std::string query_of(SoupServerMessage* message) {
  const char* query = g_uri_get_query(soup_server_message_get_uri(message));
  return query != nullptr ? query : "";
}

std::string body_of(SoupServerMessage* message) {
  base::GBytesPtr bytes(soup_message_body_flatten(soup_server_message_get_request_body(message)));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  // An empty body may give null data, hence the empty-string fallback.
  return std::string(data != nullptr ? data : "", size);
}

}  // namespace

gboolean PageServer::Delayed::answer_now(gpointer data) {
  // timer is zeroed before the erase, because the erase destroys this Delayed. Its destructor must
  // not remove the source that is returning G_SOURCE_REMOVE, and self is not touched after the
  // erase.
  auto* self = static_cast<Delayed*>(data);
  self->timer = 0;
  auto* m = SOUP_SERVER_MESSAGE(self->message.get());
  answer(m, self->page);
  soup_server_message_unpause(m);
  std::erase_if(self->server->delayed_, [&](const auto& d) { return d.get() == self; });
  return G_SOURCE_REMOVE;
}

void PageServer::on_request(SoupServer*, void* raw_message, const char* path, void*, void* data) {
  auto* self = static_cast<PageServer*>(data);
  auto* message = static_cast<SoupServerMessage*>(raw_message);
  // Counted and recorded before the page lookup, so 404s and taken-over requests show up too.
  ++self->requests_[path];
  self->received_.push_back({path, query_of(message), body_of(message)});
  auto found = self->pages_.find(path);
  // A copy of the page, so a later add for the same path cannot change an answer already under
  // way.
  const Page page = found != self->pages_.end() ? found->second : Page{404, "text/plain", "", {}};
  if (page.ending != Ending::Complete) {
    self->take_over(message, path, page);
    return;
  }
  if (page.delay.count() == 0) {
    answer(message, page);
    return;
  }
  // Pausing keeps libsoup from sending an empty response when this callback returns.
  soup_server_message_pause(message);
  std::unique_ptr<Delayed> delayed(
      new Delayed{self, base::GObjectPtr<GObject>(G_OBJECT(g_object_ref(message))), page});
  delayed->timer =
      g_timeout_add(static_cast<guint>(page.delay.count()), &Delayed::answer_now, delayed.get());
  self->delayed_.push_back(std::move(delayed));
}

void PageServer::take_over(void* raw_message, const std::string& path, const Page& page) {
  auto* message = static_cast<SoupServerMessage*>(raw_message);
  std::unique_ptr<TakenOver> taken(new TakenOver{
      this, path, base::GObjectPtr<GIOStream>(soup_server_message_steal_connection(message)),
      page.body});
  const bool endless = page.ending == Ending::Endless;
  // The status line says OK whatever the status.
  std::string head = "HTTP/1.1 " + std::to_string(page.status) +
                     " OK\r\nContent-Type: " + page.content_type + "\r\n";
  // Endless sends no Content-Length, so the reader cannot tell where the body ends.
  if (!endless) head += "Content-Length: " + std::to_string(page.body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  // Vanishes and Stalls send half the body, rounded down: a 9-byte body sends 4 bytes.
  if (!endless) head += page.body.substr(0, page.body.size() / 2);
  taken->write(head);
  // For Vanishes, taken is destroyed on return, and its destructor closes the stream right after
  // the half body. Stalls is kept with no timer, so its connection stays open while the server
  // lives.
  if (page.ending == Ending::Vanishes) return;  // closed as it goes
  if (endless) {
    // Writes the body again every 10 ms until write_more returns false.
    taken->timer = g_timeout_add(
        10, [](gpointer t) -> gboolean { return static_cast<TakenOver*>(t)->write_more(); },
        taken.get());
  }
  taken_over_.push_back(std::move(taken));
}

std::string html_page(const std::string& title, const std::string& body) {
  // title and body are inserted as given, with no escaping.
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body>" + body + "</body></html>";
}

}  // namespace testsupport
