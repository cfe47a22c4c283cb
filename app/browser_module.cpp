/*
 * Wires the browser module into the shared module helpers and keeps its browser maker, so later
 * browsers are made without opening anything again.
 */
#include "app/browser_module.h"

#include "app/program_module.h"

namespace app {

std::string browser_module_path(const char* program_link) {
  return module_path(SORVANTI_BROWSER_MODULE, program_link);
}

web_player::BrowserMaker open_browser_module(const std::string& path) {
  return open_module_maker<web_player::BrowserMaker>(path, web_player::kBuildIdSymbol,
                                                     web_player::kBrowserMakerSymbol);
}

std::unique_ptr<forms::HostedComponent> make_browser_from_module(
    std::span<const std::uint8_t> stored_state) {
  static web_player::BrowserMaker make = nullptr;
  if (!make) make = open_browser_module(browser_module_path());
  // The module's maker builds each browser from `stored_state`; the caller owns the result.
  return make(stored_state);
}

}  // namespace app
