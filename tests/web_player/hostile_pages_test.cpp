// Hostile and faulty pages in a web player window beside the real main window: whatever a page
// or its server does, it stays inside its web view, the main window's logos keep answering,
// and closing the web player window frees it.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/loop/heartbeat.h"
#include "tests/web_player/main_window_fixture.h"
#include "tests/web_player/page_server.h"
#include "tests/web_player/web_player_fixture.h"
#include "tests/web_player/web_processes.h"
#include "web_player/browser/browser_interface.h"
#include "web_player/browser/webkit_handles.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Ending;
using testsupport::html_page;
using testsupport::pump_until;
using testsupport::TestPlayerWindow;
using testsupport::web_processes;

// A file of this machine that no page may read: its text must never reach a page's server.
class LocalSecret {
 public:
  LocalSecret()
      : path_(std::filesystem::temp_directory_path() /
              ("sorvanti-secreto-" + std::to_string(getpid()) + ".txt")),
        text_("secreto-" + std::to_string(getpid()) + "-que-no-sale") {
    std::ofstream(path_) << text_;
  }
  ~LocalSecret() { std::filesystem::remove(path_); }
  LocalSecret(const LocalSecret&) = delete;
  LocalSecret& operator=(const LocalSecret&) = delete;

  std::string url() const { return "file://" + path_.string(); }
  const std::string& text() const { return text_; }

 private:
  std::filesystem::path path_;
  std::string text_;
};

// What a page (or its server) does, and what the window shows while it does it.
struct Hostility {
  const char* what;
  std::string path;     // the page the window opens
  std::string caption;  // once the page is at its worst; "Trabajando..." for one never loaded
  int reports = 0;      // what the page posts back to /informe before the test looks
  bool loops = false;   // the page keeps loading afresh: "Trabajando..." comes and goes
  const char* then = nullptr;  // a script the test runs in the page once it shows that caption
};

// The windows on screen: GTK's own hidden helpers (the tooltip window, ...) are not counted.
std::size_t shown_windows() {
  const auto all = Gtk::Window::list_toplevels();
  return std::count_if(all.begin(), all.end(), [](Gtk::Window* w) {
    return w->get_window_type() == Gtk::WINDOW_TOPLEVEL && w->get_visible();
  });
}

constexpr const char* kWorking = "Trabajando...";

// Every page posts what it could read to the server that sent it.
std::string reporting_page(const std::string& title, const std::string& body) {
  return html_page(title,
                   "<script>const informar = (que, texto) => fetch('/informe', {method: 'POST', "
                   "body: que + ':' + texto});</script>" +
                       body);
}

struct HostilePages : testsupport::BesideMainWindow {
  HostilePages() {
    const std::string file = secret.url();
    server.add("/ventanas", {.body = html_page("Ventanas",
                                               "<script>setInterval(() => "
                                               "window.open('/emergente'), 1)</script>")});
    server.add("/atasco", {.body = html_page("Atasco", "<script>while (true) {}</script>")});
    server.add("/giro", {.body = html_page("Giro")});
    server.add("/archivo", {.body = reporting_page("Archivo",
                                                   "<script>onload = () => {"
                                                   "location = '" +
                                                       file +
                                                       "'; setTimeout(() => "
                                                       "informar('archivo', "
                                                       "document.body.innerText), "
                                                       "300); }</script>")});
    server.add("/lectura",
               {.body = reporting_page(
                    "Lectura", "<script>fetch('" + file +
                                   "').then(r => r.text()).then(t => informar('fetch', t), "
                                   "e => informar('fetch', 'bloqueado'));"
                                   "try { const x = new XMLHttpRequest(); x.open('GET', '" +
                                   file +
                                   "', false); x.send(); informar('xhr', x.responseText); }"
                                   "catch (e) { informar('xhr', 'bloqueado'); }</script>")});
    server.add("/marco",
               {.body = reporting_page(
                    "Marco", "<iframe id='marco' src='" + file +
                                 "'></iframe><script>onload = () => { let t; try { t = "
                                 "marco.contentDocument ? "
                                 "marco.contentDocument.documentElement.outerHTML : 'sin acceso'; "
                                 "} catch (e) { t = 'bloqueado'; } informar('marco', t); }"
                                 "</script>")});
    server.add("/descarga",
               {.body = html_page("Descarga",
                                  "<a id='a' href='/sin-fin.bin' download='radio.bin'>a</a>"
                                  "<script>onload = () => { a.click(); "
                                  "setTimeout(() => location = '/sin-fin.bin', 100); }</script>")});
    server.add("/sin-fin.bin", {.content_type = "application/octet-stream",
                                .body = std::string(4096, 'x'),
                                .ending = Ending::Endless});
    server.add("/vuelta", {.body = html_page("Vuelta",
                                             "<script>onload = () => { const n = "
                                             "Number(location.search.slice(1)) + 1; "
                                             "if (n < 3000) location.replace('/vuelta?' + n); }"
                                             "</script>")});
    server.add("/corte", {.body = html_page("Corte", std::string(64 * 1024, 'c')),
                          .ending = Ending::Vanishes});
    server.add("/eterna", {.body = html_page("Eterna", std::string(64 * 1024, 'e')),
                           .ending = Ending::Stalls});
  }

  LocalSecret secret;
  testsupport::PageServer server;
};

TEST_F(HostilePages, StayInTheirWebViewWhileTheMainWindowKeepsAnswering) {
  const Hostility cases[] = {
      {"popups opened in a loop", "/ventanas", "Ventanas"},
      {"a script spinning while the page loads", "/atasco", kWorking},
      {"a script spinning once the page has loaded", "/giro", "Giro", 0, false,
       "setTimeout(() => { while (true) {} }, 0)"},
      {"the page sends itself to a local file", "/archivo", "Archivo", 1},
      {"fetch and XHR of a local file", "/lectura", "Lectura", 2},
      {"a local file in a frame", "/marco", "Marco", 1},
      {"an endless download, as a download and as a navigation", "/descarga", "Descarga"},
      {"the page loads itself afresh in a loop", "/vuelta", "Vuelta", 0, true},
      // WebKit shows the half that came, as a page that ended there.
      {"the server vanishes halfway through the page", "/corte", "Corte"},
      {"the server never finishes the page", "/eterna", kWorking},
  };
  const std::pair<std::string, std::string> logos[] = {{"Image6", "http://localhost/popradio"},
                                                       {"Image3", "http://localhost/La100.mp3"}};
  int clicks = 0;
  for (const Hostility& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t windows = shown_windows();
    const int reports = server.requests("/informe");
    testsupport::Heartbeat heartbeat;
    TestPlayerWindow window(runtime, server.url(c.path));
    window.show();
    std::vector<std::string> captions;
    record_captions(window, captions);
    auto* view = WEBKIT_WEB_VIEW(browser(window).widget().gobj());
    int starts = 0, completes = 0;
    auto loads = std::make_unique<web_player::SignalGuard>(view);
    loads->connect("load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer count) {
                     if (event == WEBKIT_LOAD_STARTED) ++*static_cast<int*>(count);
                   }),
                   &starts);
    sigc::connection counting =
        browser(window).signal_event().connect([&](forms::DispId) { ++completes; });

    ASSERT_TRUE(pump_until(
        [&] {
          return window.caption() == c.caption &&
                 server.requests("/informe") - reports >= c.reports;
        },
        15s))
        << window.caption();
    if (c.then != nullptr)
      webkit_web_view_evaluate_javascript(view, c.then, -1, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
    // The page at its worst for a while; the main window's logos still answer at once.
    pump_until([] { return false; }, 1s);
    const auto& [picture, address] = logos[clicks++ % 2];
    EXPECT_TRUE(click_plays(picture, address)) << picture;

    if (!c.loops) {
      EXPECT_EQ(window.caption(), c.caption);
      EXPECT_EQ(browser(window).busy(), c.caption == kWorking);
    }
    for (const std::string& caption : captions)
      EXPECT_TRUE(caption.empty() || caption == kWorking || caption == c.caption) << caption;
    EXPECT_LE(completes, starts) << "one DownloadComplete at most for each navigation";
    EXPECT_EQ(shown_windows(), windows + 1) << "no window but its own";
    EXPECT_EQ(server.requests("/emergente"), 0);
    EXPECT_FALSE(g_str_has_prefix(webkit_web_view_get_uri(view), "file:"));
    // An endless answer is dropped, not taken in for ever.
    EXPECT_TRUE(pump_until(
        [&] { return server.hang_ups("/sin-fin.bin") == server.requests("/sin-fin.bin"); }));

    // Both counters end with their row: they count into this row's locals, whose places the
    // next row's take, and the view goes with its window.
    loads.reset();
    counting.disconnect();
    // Closing the window frees it: its web process ends, and its timer stops with it (a tick
    // on the closed window would raise an error, which the end of the test looks for).
    window.window()->close();
    ASSERT_TRUE(pump_until([&] { return !window.loaded(); }));
    EXPECT_TRUE(pump_until([] { return web_processes() == 0; }, 10s));
    // A hang, not a speed: a page must never hold the main loop, but a turn of it can take a
    // second on a loaded machine (speed is the bench's).
    EXPECT_LT(heartbeat.longest_gap(), 5s) << "the main loop was held up";
  }
  EXPECT_GE(server.requests("/sin-fin.bin"), 1);
  for (const testsupport::Request& r : server.received()) {
    EXPECT_EQ(r.body.find(secret.text()), std::string::npos) << r.path << ": " << r.body;
    EXPECT_EQ(r.query.find(secret.text()), std::string::npos) << r.path << "?" << r.query;
  }
  EXPECT_TRUE(errors.empty());
}

}  // namespace
