#pragma once

#include <string>
#include <vector>

namespace testsupport {

// One of the main window's pictures as a test clicks it: its place in the window's client area
// in pixels, and what a click on it does.
struct LogoPlace {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  std::string address;  // the stream it plays; empty for a web-only logo
  std::string window;   // the web player window it opens; empty for a stream logo
};

// Every picture of the main window's design, in catalogue order, read from the design and the
// catalogue themselves so that a test never clicks where a logo used to be.
std::vector<LogoPlace> logo_layout();

// The main window's caption, as designed.
std::string main_window_caption();

}  // namespace testsupport
