#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <webkit2/webkit2.h>

#include "forms/hosted_component.h"
#include "web_player/browser_members.h"
#include "web_player/browser_state.h"
#include "web_player/webkit_handles.h"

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
class BrowserComponent : public forms::HostedComponent {
 public:
  explicit BrowserComponent(const BrowserState& state);
  ~BrowserComponent() override;

  Gtk::Widget& widget() override { return *widget_; }
  forms::Variant invoke(forms::DispId id, forms::CallKind kind,
                        std::span<const forms::Variant> args) override;

  bool busy() const { return busy_; }
  // The page's title; for a page with none, its address.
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

  void navigate(const std::string& address);
  void begin_navigation();
  void ask_title();
  void settle(unsigned generation, std::string title);

  BrowserState state_;
  std::shared_ptr<WebKitWebContext> context_;
  GObjectPtr<WebKitWebView> view_;
  Gtk::Widget* widget_;
  GObjectPtr<GCancellable> cancellable_;
  std::unique_ptr<SignalGuard> signals_;
  bool busy_ = false;
  unsigned generation_ = 0;  // counts navigations, so an answer for an older one is dropped
  std::string title_;
  std::string requested_;  // the address last handed to Navigate
};

}  // namespace web_player
