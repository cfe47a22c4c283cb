// Prints the main window's logos as JSON, for the end-to-end tests and the benchmark, which
// click them through the X server:
//   {"caption": "...", "logos": [{"name": "Image1", "x": 8, "y": 8, "width": 492,
//     "height": 160, "address": "http://..."}, {..., "window": "Navegador"}, ...]}
// Places are pixels of the window's client area.
#include <iostream>
#include <string>

#include "tests/support/layout/logo_layout.h"

namespace {

// Names, captions and addresses are plain text; quotes and backslashes are all that need care.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

int main() {
  std::cout << "{\"caption\": " << quoted(testsupport::main_window_caption()) << ",\n \"logos\": [";
  const char* separator = "\n  ";
  for (const auto& logo : testsupport::logo_layout()) {
    std::cout << separator << "{\"name\": " << quoted(logo.name) << ", \"x\": " << logo.x
              << ", \"y\": " << logo.y << ", \"width\": " << logo.width
              << ", \"height\": " << logo.height << ", "
              << (logo.window.empty() ? "\"address\": " + quoted(logo.address)
                                      : "\"window\": " + quoted(logo.window))
              << "}";
    separator = ",\n  ";
  }
  std::cout << "]}\n";
}
