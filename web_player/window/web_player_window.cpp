#include "web_player/window/web_player_window.h"

#include "forms/resume_next.h"
#include "web_player/browser/browser_interface.h"

namespace web_player {

WebPlayerWindow::WebPlayerWindow(forms::Runtime& runtime, const forms::FormDesign& design,
                                 std::string start_address)
    : Form(runtime, design), start_address_(std::move(start_address)) {
  handle_timer("timTimer", [this] { on_tim_timer_timer(); });
  handle_event("brwWebBrowser", kEventDownloadComplete,
               [this] { on_brw_web_browser_download_complete(); });
}

forms::Dispatch& WebPlayerWindow::brwWebBrowser() {
  return hosted("brwWebBrowser").object();
}

// Shows the window at once and starts the browser on the start page; the timer, enabled
// before the navigation starts, follows it from there.
void WebPlayerWindow::on_load() {
  forms::resume_next({
      [&] { show(); },
      [&] { on_resize(); },
      [&] { StartingAddress = start_address_; },
      [&] { timer("timTimer").set_enabled(true); },
      [&] {
        const forms::Variant address = forms::Variant::by_ref(StartingAddress);
        brwWebBrowser().call(kDispIdNavigate, {&address, 1});
      },
      [&] { set_focus(); },
  });
}

// The browser is as wide as the window; its left edge, top and height never change.
void WebPlayerWindow::on_resize() {
  hosted("brwWebBrowser").set_width(scale_width());
}

// Polls until the browser is idle, then shows the page's name and stops.
void WebPlayerWindow::on_tim_timer_timer() {
  const bool busy = brwWebBrowser().get(kDispIdBusy).to_bool();
  if (!busy) {
    timer("timTimer").set_enabled(false);
    set_caption(brwWebBrowser().get(kDispIdLocationName).to_string());
  } else {
    set_caption("Trabajando...");
  }
}

void WebPlayerWindow::on_brw_web_browser_download_complete() {
  forms::resume_next({
      [&] { set_caption(brwWebBrowser().get(kDispIdLocationName).to_string()); },
  });
}

}  // namespace web_player
