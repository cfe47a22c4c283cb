// The web player window with its real browser, loading pages from a server in the test.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <memory>

#include "base/glib_handles.h"
#include "forms/runtime_error.h"
#include "forms/twips.h"
#include "tests/support/servers/loopback_port.h"
#include "tests/web_player/page_server.h"
#include "tests/web_player/web_player_fixture.h"
#include "tests/web_player/web_processes.h"
#include "web_player/browser/unopenable_page.h"
#include "web_player/stored_state/browser_state.h"

namespace {

using namespace std::chrono_literals;
using testsupport::html_page;
using testsupport::Page;
using testsupport::pump_until;
using testsupport::TestPlayerWindow;
using testsupport::web_processes;

struct WebPlayerWindowTest : testsupport::WebPlayerRuntime {
  testsupport::PageServer server;
};

// What a script run in the page gives back, as text; "" for no answer within the deadline.
// WebKit may answer later still: the answer is shared with the callback, which owns its share.
std::string page_answer(WebKitWebView* view, const char* script,
                        std::chrono::milliseconds deadline = 5s) {
  struct Answer {
    bool done = false;
    std::string text;
  };
  auto answer = std::make_shared<Answer>();
  webkit_web_view_evaluate_javascript(
      view, script, -1, nullptr, nullptr, nullptr,
      +[](GObject* v, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<std::shared_ptr<Answer>> share(
            static_cast<std::shared_ptr<Answer>*>(data));
        Answer& a = **share;
        a.done = true;
        web_player::GObjectPtr<JSCValue> value(
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(v), result, nullptr));
        if (value) a.text = base::take_string(jsc_value_to_string(value.get()));
      },
      new std::shared_ptr<Answer>(answer));
  pump_until([&] { return answer->done; }, deadline);
  return answer->text;
}

TEST_F(WebPlayerWindowTest, SlowPageShowsWorkingUntilItsTitleThenStopsPolling) {
  server.add("/lenta", {.body = html_page("Radio Lenta"), .delay = 700ms});
  TestPlayerWindow window(runtime, server.url("/lenta"));
  std::vector<std::string> captions;

  window.show();
  ASSERT_TRUE(window.loaded());
  record_captions(window, captions);
  EXPECT_TRUE(window.window()->get_visible());
  EXPECT_EQ(window.caption(), "");  // nothing has ticked yet
  EXPECT_EQ(window.StartingAddress, server.url("/lenta"));
  EXPECT_TRUE(window.timer("timTimer").enabled());

  ASSERT_TRUE(pump_until([&] { return window.caption() == "Trabajando..."; }));
  EXPECT_TRUE(browser(window).busy());
  ASSERT_TRUE(settles(window));
  EXPECT_EQ(window.caption(), "Radio Lenta");
  EXPECT_FALSE(browser(window).busy());
  // Empty, then "Trabajando..." (put again at every busy tick), then the page's name.
  captions.erase(std::unique(captions.begin(), captions.end()), captions.end());
  EXPECT_EQ(captions, (std::vector<std::string>{"", "Trabajando...", "Radio Lenta"}));
  EXPECT_EQ(server.requests("/lenta"), 1);
  EXPECT_TRUE(errors.empty());
}

// A player that waits for a press of play holds back WebKit's end of the load until WebKit gives
// it up as stalled (about 3 s, WebKitGTK 2.50). The page's name shows once the page has all
// else it asked for, a picture that comes late included, without waiting for that: the name it
// has by then, after renaming itself meanwhile. The load's late end changes nothing; the
// player still plays when asked.
TEST_F(WebPlayerWindowTest, APlayerWaitingForPlayDoesNotHoldBackThePagesName) {
  server.add("/vivo", {.body = html_page("Radio en Vivo",
                                         "<img id='logo' src='/logo.svg'>"
                                         "<audio id='reproductor' controls preload='none' "
                                         "src='/vivo.mp3'></audio><script>reproductor.onstalled "
                                         "= () => { document.body.dataset.estancado = 1; };"
                                         "setTimeout(() => { document.title = 'Radio en Vivo "
                                         "24h'; }, 200);</script>")});
  server.add("/logo.svg", {.content_type = "image/svg+xml",
                           .body = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>",
                           .delay = 700ms});
  server.add("/vivo.mp3", {.content_type = "audio/mpeg", .body = std::string(4096, '\0')});
  TestPlayerWindow window(runtime, server.url("/vivo"));
  window.show();
  std::vector<std::string> captions;
  record_captions(window, captions);
  int completes = 0;
  browser(window).signal_event().connect([&](forms::DispId) { ++completes; });
  auto* view = WEBKIT_WEB_VIEW(browser(window).widget().gobj());

  ASSERT_TRUE(settles(window));
  EXPECT_EQ(window.caption(), "Radio en Vivo 24h");
  EXPECT_EQ(page_answer(view,
                        "logo.complete && logo.naturalWidth === 8 && "
                        "!document.body.dataset.estancado"),
            "true");
  captions.erase(std::unique(captions.begin(), captions.end()), captions.end());
  EXPECT_EQ(captions, (std::vector<std::string>{"", "Trabajando...", "Radio en Vivo 24h"}));

  ASSERT_TRUE(pump_until([&] { return !webkit_web_view_is_loading(view); }, 10s));
  EXPECT_FALSE(pump_until([&] { return completes > 1; }, 300ms));
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(browser(window).busy());
  EXPECT_EQ(window.caption(), "Radio en Vivo 24h");
  EXPECT_EQ(server.requests("/vivo.mp3"), 0);
  page_answer(view, "reproductor.play(); 'ok'");
  EXPECT_TRUE(pump_until([&] { return server.requests("/vivo.mp3") > 0; }));
  EXPECT_TRUE(errors.empty());
}

// page_answer gives up at its deadline; the answer that comes later goes nowhere, least of all
// into the next question's answer.
TEST_F(WebPlayerWindowTest, AnAnswerThatComesAfterTheDeadlineIsDropped) {
  server.add("/radio", {.body = html_page("Radio")});
  TestPlayerWindow window(runtime, server.url("/radio"));
  window.show();
  ASSERT_TRUE(settles(window));
  auto* view = WEBKIT_WEB_VIEW(browser(window).widget().gobj());
  EXPECT_EQ(
      page_answer(view, "const t = Date.now(); while (Date.now() - t < 300) {} 'tarde'", 50ms), "");
  EXPECT_EQ(page_answer(view, "'a tiempo'"), "a tiempo");
}

TEST_F(WebPlayerWindowTest, ATitledPageEndsWithItsTitleEveryTimeAndEachShowLoadsAfresh) {
  server.add("/radio", {.body = html_page("Radio Prueba 99.9")});
  TestPlayerWindow window(runtime, server.url("/radio"));
  for (int i = 1; i <= 20; ++i) {
    window.show();
    EXPECT_EQ(window.caption(), "") << "load " << i;  // a new load starts from the design
    ASSERT_TRUE(settles(window)) << "load " << i;
    EXPECT_EQ(window.caption(), "Radio Prueba 99.9") << "load " << i;
    EXPECT_EQ(window.window()->get_title(), "Radio Prueba 99.9");
    EXPECT_EQ(server.requests("/radio"), i);
    window.window()->close();  // as the close button does
    ASSERT_TRUE(pump_until([&] { return !window.loaded(); }));
  }
  // With its window closed, the browser's web process ends. (WebKit keeps one network process
  // for the whole program.)
  EXPECT_TRUE(pump_until([] { return web_processes() == 0; }, 10s));
}

// Where a load ends when the page has no name of its own, cannot be had, or goes elsewhere
// while it loads.
TEST_F(WebPlayerWindowTest, PagesWithoutTitleAndUnloadableAddressesEndOnAName) {
  server.add("/sin-titulo", {.body = "<!DOCTYPE html><html><body>Hola</body></html>"});
  server.add("/falta", {.status = 404, .body = html_page("No encontrado")});
  // A caption shows one line of at most 300 characters, whatever the page's name.
  server.add("/titulo-enorme", {.body = html_page("Radio " + std::string(1 << 20, 'x'))});
  const std::string long_address = server.url("/sin-titulo?" + std::string(8 * 1024, 'a'));
  // A page whose player waits for play goes elsewhere while its picture is still on its way:
  // neither what it said of its player nor the end of its downloads counts for the page it
  // goes to.
  server.add("/redirige", {.body = html_page("Origen",
                                             "<img src='/tarde.svg'><audio controls preload='none' "
                                             "src='/vivo.mp3'></audio><script>setTimeout(() => "
                                             "location.replace('/destino'), 300)</script>")});
  server.add("/tarde.svg",
             {.content_type = "image/svg+xml",
              .body = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>",
              .delay = 3s});
  server.add("/destino", {.body = html_page("Destino")});
  const std::string refused =
      "http://127.0.0.1:" + std::to_string(testsupport::free_loopback_port()) + "/radio";
  const std::string unopenable = web_player::kUnopenableTitle;
  const struct {
    std::string address, caption;
  } cases[] = {
      {server.url("/sin-titulo"), server.url("/sin-titulo")},  // its address
      {server.url("/falta"), "No encontrado"},                 // the server's own page
      {server.url("/titulo-enorme"), "Radio " + std::string(294, 'x') + "…"},
      {long_address, long_address.substr(0, 300) + "…"},
      {server.url("/redirige"), "Destino"},  // where it went
      {refused, unopenable},
      {"http://127.0.0.1:25/", unopenable},  // a port WebKit refuses without a word
      {"file:///etc/hostname", unopenable},
      {"ftp://127.0.0.1/radio", unopenable},
      {"http:///", unopenable},
      {"no es una dirección", unopenable},
      {"", unopenable},
  };
  for (const auto& c : cases) {
    TestPlayerWindow window(runtime, c.address);
    window.show();
    int completes = 0;
    browser(window).signal_event().connect([&](forms::DispId) { ++completes; });
    ASSERT_TRUE(settles(window)) << c.address;
    EXPECT_EQ(window.caption(), c.caption) << c.address;
    EXPECT_FALSE(browser(window).busy()) << c.address;
    EXPECT_TRUE(pump_until([&] { return completes == 1; })) << c.address;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(WebPlayerWindowTest, ResizingMakesTheBrowserExactlyAsWideAsTheClientArea) {
  server.add("/radio", {.body = html_page("Radio")});
  TestPlayerWindow window(runtime, server.url("/radio"));
  window.show();
  Gtk::Widget& view = browser(window).widget();
  const auto placed = [&](int width) {
    const Gtk::Allocation a = view.get_allocation();
    return a.get_x() == 3 && a.get_y() == 0 && a.get_width() == width && a.get_height() == 729;
  };
  ASSERT_TRUE(pump_until([&] { return placed(761); }));
  EXPECT_FLOAT_EQ(window.hosted("brwWebBrowser").width(), 11415.0f);

  for (auto [w, h] : {std::pair{900, 500}, std::pair{500, 800}}) {
    window.window()->resize(w, h);
    ASSERT_TRUE(pump_until([&] { return placed(w); })) << w << " x " << h;
    EXPECT_FLOAT_EQ(window.hosted("brwWebBrowser").width(), forms::to_twips(w));
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(WebPlayerWindowTest, OpensCentredSizableWithItsGlobeAndAnEmptyCaption) {
  server.add("/radio", {.body = html_page("Radio"), .delay = 300ms});
  TestPlayerWindow window(runtime, server.url("/radio"));
  window.show();
  Gtk::Window& w = *window.window();
  EXPECT_EQ(w.get_title(), "");
  EXPECT_TRUE(w.get_resizable());
  ASSERT_TRUE(pump_until([&] { return w.get_mapped(); }));
  int x = 0, y = 0, width = 0, height = 0;
  w.get_position(x, y);
  w.get_size(width, height);
  EXPECT_EQ(width, 761);
  EXPECT_EQ(height, 384);
  EXPECT_NEAR(x, (1280 - 761) / 2, 1);
  EXPECT_NEAR(y, (1024 - 384) / 2, 1);
  // The browser is the window's only tab stop: it has the keyboard focus.
  EXPECT_EQ(w.get_focus(), &browser(window).widget());
  const auto icons = w.get_icon_list();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons.front()->get_width(), 32);
  EXPECT_EQ(icons.front()->get_height(), 32);
  ASSERT_TRUE(settles(window));
}

// The browser as the designs create it: standing at its stored start location without loading
// it, and answering a call of the wrong kind, DISPID or arguments with a run-time error.
TEST_F(WebPlayerWindowTest, TheBrowserKeepsItsStartLocationAndRefusesWrongCalls) {
  auto fresh = [&] {
#if defined(__SANITIZE_ADDRESS__)
    // A web view that goes without ever having loaded leaves a small cycle of WebKit's own
    // objects behind (WebKitGTK 2.50); only this test makes one, so leak checking looks away
    // while it is made. The windows' tests create the same browser with leak checking on.
    __lsan::ScopedDisabler webkit_keeps_a_cycle;
#endif
    return runtime.create_component(
        web_player::kBrowserProgId,
        web_player::encode_browser_state({.start_location = "http:///"}));
  }();
  forms::Dispatch& browser = *fresh;
  EXPECT_FALSE(browser.get(web_player::kDispIdBusy).to_bool());
  EXPECT_EQ(browser.get(web_player::kDispIdLocationName).to_string(), "http:///");

  const forms::Variant address("http://127.0.0.1/");
  const auto number = [](auto call) {
    try {
      call();
    } catch (const forms::RuntimeError& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(number([&] { browser.get(web_player::kDispIdNavigate); }), 438);
  EXPECT_EQ(number([&] { browser.put(web_player::kDispIdBusy, true); }), 438);
  EXPECT_EQ(number([&] { browser.get(7); }), 438);
  EXPECT_EQ(number([&] { browser.call(web_player::kDispIdNavigate, {}); }), 5);
  EXPECT_EQ(number([&] {
              browser.invoke(web_player::kDispIdBusy, forms::CallKind::PropertyGet, {&address, 1});
            }),
            5);
  EXPECT_FALSE(browser.get(web_player::kDispIdBusy).to_bool());  // nothing started
}

TEST_F(WebPlayerWindowTest, ShowOnAnOpenWindowOnlyBringsItForward) {
  server.add("/radio", {.body = html_page("Radio")});
  TestPlayerWindow window(runtime, server.url("/radio"));
  window.show();
  ASSERT_TRUE(settles(window));
  window.show();
  EXPECT_FALSE(window.timer("timTimer").enabled());  // no Load
  EXPECT_EQ(window.caption(), "Radio");
  EXPECT_FALSE(pump_until([&] { return server.requests("/radio") > 1; }, 500ms));
  EXPECT_EQ(window.caption(), "Radio");
}

TEST_F(WebPlayerWindowTest, BothWindowsRunAtOnceEachWithItsOwnPageAndProcess) {
  server.add("/uno", {.body = html_page("Estación Uno"), .delay = 300ms});
  server.add("/dos", {.body = html_page("Estación Dos")});
  TestPlayerWindow uno(runtime, server.url("/uno"), web_player::navegador_design());
  TestPlayerWindow dos(runtime, server.url("/dos"), web_player::navegador1_design());
  uno.show();
  dos.show();
  ASSERT_TRUE(settles(uno));
  ASSERT_TRUE(settles(dos));
  EXPECT_EQ(uno.caption(), "Estación Uno");
  EXPECT_EQ(dos.caption(), "Estación Dos");
  int width = 0, height = 0;
  dos.window()->get_size(width, height);
  EXPECT_EQ(width, 637);
  EXPECT_EQ(height, 384);

  // Each page has a web process of its own, even from the same server: closing one window
  // ends its page alone.
  EXPECT_EQ(web_processes(), 2);
  uno.window()->close();
  ASSERT_TRUE(pump_until([] { return web_processes() == 1; }, 10s));
  EXPECT_FALSE(pump_until([&] { return dos.caption() != "Estación Dos"; }, 500ms));
  EXPECT_FALSE(browser(dos).busy());
}

// Pages cannot reach local files, open windows or download: each attempt leaves the page as
// it was and the program as it was.
TEST_F(WebPlayerWindowTest, PagesCannotOpenFilesWindowsOrDownloads) {
  server.add("/pagina", {.body = html_page("Radio Segura",
                                           "<a id='archivo' href='file:///etc/hostname'>a</a>"
                                           "<a id='descarga' href='/programa.bin'>b</a>")});
  server.add("/programa.bin", {.content_type = "application/octet-stream", .body = "bytes"});
  server.add("/ventana", {.body = html_page("Ventana")});
  TestPlayerWindow window(runtime, server.url("/pagina"));
  window.show();
  ASSERT_TRUE(settles(window));
  auto& page = browser(window);
  auto* view = WEBKIT_WEB_VIEW(page.widget().gobj());
  const auto run = [&](const char* script) {
    webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
  };
  const std::size_t windows = Gtk::Window::list_toplevels().size();

  run("document.getElementById('archivo').click()");
  EXPECT_FALSE(pump_until([&] { return page.busy(); }, 500ms));

  run("window.open('/ventana')");
  EXPECT_FALSE(pump_until([&] { return server.requests("/ventana") > 0; }, 500ms));
  EXPECT_EQ(Gtk::Window::list_toplevels().size(), windows);

  int completes = 0;
  page.signal_event().connect([&](forms::DispId) { ++completes; });
  run("document.getElementById('descarga').click()");
  ASSERT_TRUE(pump_until([&] { return server.requests("/programa.bin") == 1 && completes > 0; }));
  EXPECT_FALSE(page.busy());
  EXPECT_EQ(page.location_name(), "Radio Segura");
  EXPECT_STREQ(webkit_web_view_get_uri(view), server.url("/pagina").c_str());
  EXPECT_EQ(window.caption(), "Radio Segura");
}

}  // namespace
