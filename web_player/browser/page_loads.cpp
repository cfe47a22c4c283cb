#include "web_player/browser/page_loads.h"

namespace web_player {

PageLoads::PageLoads(WebKitWebView* view, std::function<void()> on_all_ended)
    : on_all_ended_(std::move(on_all_ended)), view_signals_(view) {
  view_signals_.connect("resource-load-started", G_CALLBACK(on_started), this);
}

void PageLoads::on_started(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*,
                           gpointer data) {
  auto* self = static_cast<PageLoads*>(data);
  // A data: address carries what it loads in itself (the pictures of WebKit's own media
  // controls are such): nothing is downloaded.
  if (g_str_has_prefix(webkit_web_resource_get_uri(resource), "data:")) return;
  Load load{GObjectPtr<WebKitWebResource>(WEBKIT_WEB_RESOURCE(g_object_ref(resource))),
            std::make_unique<SignalGuard>(resource)};
  // WebKit ends every load with "finished", a failed one too (after "failed").
  load.signals->connect("failed", G_CALLBACK(on_failed), self);
  load.signals->connect("finished", G_CALLBACK(on_finished), self);
  self->loads_.insert_or_assign(resource, std::move(load));
}

void PageLoads::on_failed(WebKitWebResource* resource, GError* error, gpointer data) {
  auto* self = static_cast<PageLoads*>(data);
  if (auto found = self->loads_.find(resource); found != self->loads_.end())
    found->second.cancelled =
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
}

void PageLoads::on_finished(WebKitWebResource* resource, gpointer data) {
  auto* self = static_cast<PageLoads*>(data);
  // The signal holds its own reference while it runs: the resource outlives this handler.
  auto found = self->loads_.find(resource);
  if (found == self->loads_.end()) return;
  const bool cancelled = found->second.cancelled;
  self->loads_.erase(found);
  if (self->loads_.empty() && !cancelled) self->on_all_ended_();
}

}  // namespace web_player
