#pragma once

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/runtime.h"
#include "resources/resources.h"
#include "tests/support/forms/recording_presenter.h"
#include "tests/support/loop/pump.h"
#include "web_player/browser/browser_component.h"
#include "web_player/window/components.h"
#include "web_player/window/navegador_design.h"
#include "web_player/window/web_player_window.h"

namespace testsupport {

// A web player window with a start address of the test's choosing: the same window and
// design as Navegador, pointed at a test server.
class TestPlayerWindow : public web_player::WebPlayerWindow {
 public:
  TestPlayerWindow(forms::Runtime& runtime, std::string start_address,
                   const forms::FormDesign& design = web_player::navegador_design())
      : WebPlayerWindow(runtime, design, std::move(start_address)) {}
};

// A runtime as the program sets it up for these windows, whose error message box records.
struct WebPlayerRuntime : testing::Test {
  WebPlayerRuntime() {
    web_player::register_components(runtime, web_player::make_browser_component);
    runtime.set_icon_loader(resources::load_icon_images);
    runtime.set_error_presenter(std::make_unique<RecordingPresenter>(errors));
    runtime.set_end_handler([this](int status) { ended_with.push_back(status); });
  }

  static web_player::BrowserComponent& browser(forms::Form& window) {
    return dynamic_cast<web_player::BrowserComponent&>(*window.hosted("brwWebBrowser").component());
  }
  // Every caption the window shows, in order, from the moment it loads.
  static void record_captions(forms::Form& window, std::vector<std::string>& captions) {
    Gtk::Window* w = window.window();
    captions.push_back(w->get_title());
    w->property_title().signal_changed().connect(
        [w, &captions] { captions.push_back(w->get_title()); });
  }
  // Waits until the window has stopped polling: the page is shown.
  static bool settles(forms::Form& window,
                      std::chrono::milliseconds deadline = std::chrono::seconds(15)) {
    return pump_until([&] { return window.loaded() && !window.timer("timTimer").enabled(); },
                      deadline);
  }

  std::vector<ShownError> errors;
  std::vector<int> ended_with;
  forms::Runtime runtime;
};

}  // namespace testsupport
