#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "forms/hosted_component.h"

namespace app {

// Creates a web player window's browser with the browser module, which is opened the first
// time a browser is asked for and then stays for the rest of the program's life: WebKit is
// most of what the program would otherwise load at start, and a listener who only plays
// radio never needs it. A module that cannot be opened raises run-time error 339, and the
// next window tries again.
std::unique_ptr<forms::HostedComponent> make_browser_from_module(
    std::span<const std::uint8_t> stored_state);

}  // namespace app
