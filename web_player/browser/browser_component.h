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
// A navigation is under way (Busy) from Navigate, or from the page going elsewhere by
// itself, until the page has finished loading and its title is known: WebKit sets the title
// only just after a load finishes, so the browser asks the finished page for it before it
// calls itself idle. Then it raises DownloadComplete, once per navigation that ends, whether
// the page loaded, the load was stopped or it failed. A page that cannot be loaded, or an
// address that is no web address, shows the browser's own short page saying so.
//
// A page whose player waits for a press of play (an <audio> or <video> that preloads
// nothing) has finished loading once it is parsed and has all it asked for, although this
// WebKit (2.50) calls its load finished only about 3.2 s later: its media backend leaves such
// a player "loading" until WebKit gives up waiting on it as stalled. The browser asks the page
// once it is parsed, and again each time its last download ends, whether such a player is all
// that is left, and is idle as soon as it is.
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
