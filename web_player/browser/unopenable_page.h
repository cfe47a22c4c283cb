#pragma once

#include <string>

namespace web_player {

// The browser's own page for an address it does not open or could not load: a short Spanish
// text with the address, titled so the window's caption says what happened.
inline constexpr const char* kUnopenableTitle = "No se puede abrir la dirección";

enum class Unopenable {
  NotWebAddress,  // not http or https, or no host
  LoadFailed,     // the server could not be reached or the load broke off
  PageCrashed,    // the page's own process ended
};

std::string unopenable_page(const std::string& address, Unopenable why);

}  // namespace web_player
