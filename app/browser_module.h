#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "forms/hosted_component.h"
#include "web_player/browser/browser_interface.h"

namespace app {

// Creates a web player window's browser with the browser module, which is opened the first
// time a browser is asked for and then stays for the rest of the program's life: WebKit is
// most of what the program would otherwise load at start, and a listener who only plays
// radio never needs it. A module that cannot be opened, or that another build made, raises
// run-time error 339, and the next window tries again.
std::unique_ptr<forms::HostedComponent> make_browser_from_module(
    std::span<const std::uint8_t> stored_state);

// Where the module lies (app/program_module.h).
std::string browser_module_path(const char* program_link = "/proc/self/exe");

// Opens the module at `path` for good and gives the way it makes browsers; error 339 if it
// cannot be opened, offers no browser, or is of another build than this program.
web_player::BrowserMaker open_browser_module(const std::string& path);

}  // namespace app
