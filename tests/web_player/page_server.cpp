#include "tests/web_player/page_server.h"

#include <libsoup/soup.h>

#include <stdexcept>

namespace testsupport {

namespace {

void unref(void* object) {
  g_object_unref(object);
}

}  // namespace

PageServer::PageServer() : server_(SOUP_SERVER(soup_server_new(nullptr, nullptr)), unref) {
  GError* error = nullptr;
  if (!soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string what = error->message;
    g_error_free(error);
    throw std::runtime_error("page server: " + what);
  }
  GSList* uris = soup_server_get_uris(server_.get());
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  soup_server_add_handler(server_.get(), nullptr,
                          reinterpret_cast<SoupServerCallback>(&PageServer::on_request), this,
                          nullptr);
}

PageServer::~PageServer() {
  soup_server_disconnect(server_.get());
}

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

namespace {

void answer(SoupServerMessage* message, const Page& page) {
  soup_server_message_set_status(message, static_cast<guint>(page.status), nullptr);
  if (!page.body.empty() || page.status == 200)
    soup_server_message_set_response(message, page.content_type.c_str(), SOUP_MEMORY_COPY,
                                     page.body.data(), page.body.size());
}

struct Delayed {
  GObject* message;  // held until answered
  Page page;
};

}  // namespace

void PageServer::on_request(SoupServer*, void* raw_message, const char* path, void*, void* data) {
  auto* self = static_cast<PageServer*>(data);
  auto* message = static_cast<SoupServerMessage*>(raw_message);
  ++self->requests_[path];
  auto found = self->pages_.find(path);
  const Page page = found != self->pages_.end() ? found->second : Page{404, "text/plain", "", {}};
  if (page.delay.count() == 0) {
    answer(message, page);
    return;
  }
  soup_server_message_pause(message);
  auto* delayed = new Delayed{G_OBJECT(g_object_ref(message)), page};
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(page.delay.count()),
      [](gpointer d) -> gboolean {
        auto* later = static_cast<Delayed*>(d);
        auto* m = SOUP_SERVER_MESSAGE(later->message);
        answer(m, later->page);
        soup_server_message_unpause(m);
        return G_SOURCE_REMOVE;
      },
      delayed,
      [](gpointer d) {
        auto* later = static_cast<Delayed*>(d);
        g_object_unref(later->message);
        delete later;
      });
}

std::string html_page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body>" + body + "</body></html>";
}

}  // namespace testsupport
