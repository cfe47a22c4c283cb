#pragma once

#include <functional>
#include <map>
#include <memory>

#include <webkit2/webkit2.h>

#include "web_player/browser/webkit_handles.h"

namespace web_player {

// The downloads of a web view still under way: the page itself, its pictures, styles, scripts,
// frames and requests, each from the moment WebKit starts it until it has finished or failed. Told
// each time the last one ends, so the browser can look at a page that has all it asked for; not
// when the last one was cancelled: WebKit cancels a page's downloads as the page is left, before
// it says that the next page has started, and a page left has not got what it asked for. Loads
// of a page left behind end too, so the count needs no reset.
class PageLoads {
 public:
  PageLoads(WebKitWebView* view, std::function<void()> on_all_ended);
  PageLoads(const PageLoads&) = delete;
  PageLoads& operator=(const PageLoads&) = delete;

  bool none() const { return loads_.empty(); }

 private:
  struct Load {
    GObjectPtr<WebKitWebResource> resource;
    std::unique_ptr<SignalGuard> signals;
    bool cancelled = false;
  };
  static void on_started(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*,
                         gpointer self);
  static void on_failed(WebKitWebResource* resource, GError* error, gpointer self);
  static void on_finished(WebKitWebResource* resource, gpointer self);

  std::function<void()> on_all_ended_;
  std::map<WebKitWebResource*, Load> loads_;
  SignalGuard view_signals_;  // last: gone before the loads it feeds
};

}  // namespace web_player
