// The peer of a web player window: a bare WebKitGTK program that stays up and, for each
// "open URL" line on stdin, opens a window of the web player's size with a web view on URL and
// puts the page's title in the caption, and " (cargada)" after it once the page has loaded. Default
// WebKit settings, default web context. Ends when stdin closes. bench/run-all times the line to the
// caption beside a click in the program.
#include <gtkmm.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include "stdin_lines.h"

#include <memory>
#include <string>

namespace {

class PageWindow : public Gtk::Window {
 public:
  explicit PageWindow(const std::string& url) {
    set_default_size(761, 384);
    set_position(Gtk::WIN_POS_CENTER);
    set_title("Cargando");
    // The view is a floating GTK widget: the window takes it and destroys it with itself.
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    g_signal_connect(view, "notify::title", G_CALLBACK(&PageWindow::on_title), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(&PageWindow::on_load_changed), this);
    add(*Glib::wrap(GTK_WIDGET(view)));
    show_all();
    webkit_web_view_load_uri(view, url.c_str());
  }

 private:
  static void on_title(WebKitWebView* view, GParamSpec*, gpointer self) {
    const char* title = webkit_web_view_get_title(view);
    if (title != nullptr && *title != '\0') static_cast<PageWindow*>(self)->set_title(title);
  }

  // The caption says when the whole page has loaded too, after its title: " (cargada)".
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    const char* title = webkit_web_view_get_title(view);
    static_cast<PageWindow*>(self)->set_title(std::string(title != nullptr ? title : "") +
                                              " (cargada)");
  }
};

}  // namespace

int main(int argc, char** argv) {
  auto app = Gtk::Application::create(argc, argv, "org.sorvanti.bench.bareweb",
                                      Gio::APPLICATION_NON_UNIQUE);
  bench::StdinLines commands(
      [&app](const std::string& line) {
        if (!line.starts_with("open ")) return;
        auto* window = new PageWindow(line.substr(5));
        app->add_window(*window);
        // Closed by the window manager: gone for good, its web process with it.
        window->signal_hide().connect(
            [window] { Glib::signal_idle().connect_once([window] { delete window; }); });
      },
      [&app] { app->quit(); });
  // No window at first: hold the application until stdin closes.
  app->hold();
  app->signal_activate().connect([] {});
  return app->run();
}
