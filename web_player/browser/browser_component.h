#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <webkit2/webkit2.h>

#include "forms/hosted_component.h"
#include "web_player/browser/browser_interface.h"
#include "web_player/browser/page_loads.h"
#include "web_player/browser/webkit_handles.h"
#include "web_player/stored_state/browser_state.h"

namespace Gtk {
class Widget;
}

namespace web_player {

// The web browser hosted on a web player window: a WebKit view behind the late-bound seam.
//
// Busy from Navigate (or the page going elsewhere by itself) until the page has loaded and
// its title has been read back, since WebKit sets the title only after the load; then
// DownloadComplete, once per navigation that ends. A page whose player waits for a press of
// play has loaded once it is parsed and nothing else is under way, which the browser asks the
// page, as WebKit holds such a load back for seconds. A page that cannot be had shows the
// browser's own short page. docs/web-player.md tells the whole of it.
class BrowserComponent : public forms::HostedComponent {
 public:
  explicit BrowserComponent(const BrowserState& state);
  ~BrowserComponent() override;

  Gtk::Widget& widget() override { return *widget_; }
  forms::Variant invoke(forms::DispId id, forms::CallKind kind,
                        std::span<const forms::Variant> args) override;

  bool busy() const { return busy_; }
  // The page's title; for a page with none, its address. Either as one line of at most 300
  // characters.
  std::string location_name() const;

 private:
  struct TitleQuery;
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self);
  static void on_title_changed(WebKitWebView*, GParamSpec*, gpointer self);
  static void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                    gpointer self);
  static void on_title_answer(GObject* view, GAsyncResult* result, gpointer query);
  static void on_waiting_answer(GObject* view, GAsyncResult* result, gpointer query);

  void navigate(const std::string& address);
  void begin_navigation();
  void ask_title();
  void ask_if_only_waiting();
  void settle_if_only_waiting();
  void settle(unsigned generation, std::string title);

  BrowserState state_;
  std::shared_ptr<WebKitWebContext> context_;
  GObjectPtr<WebKitWebView> view_;
  Gtk::Widget* widget_;
  GObjectPtr<GCancellable> cancellable_;
  std::unique_ptr<SignalGuard> signals_;
  std::unique_ptr<PageLoads> loads_;
  bool busy_ = false;
  bool committed_ = false;   // the navigation under way has its new page in the view
  unsigned generation_ = 0;  // counts navigations, so an answer for an older one is dropped
  std::string title_;
  std::string requested_;  // the address last handed to Navigate
  // The new page's title, while the page says a player waiting for play is all it holds.
  std::optional<std::string> waiting_title_;
};

}  // namespace web_player
