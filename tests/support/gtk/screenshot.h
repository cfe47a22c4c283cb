#pragma once

#include <cstdint>

#include <gdkmm/pixbuf.h>
#include <gtkmm/window.h>

namespace testsupport {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The pixels of a shown window's client area as the display has them, taken once the window
// has drawn itself. Throws std::runtime_error if the window does not draw within a few seconds.
Glib::RefPtr<Gdk::Pixbuf> screenshot(Gtk::Window& window);

// One pixel of a picture; (x, y) must lie inside it.
Rgb pixel_at(const Glib::RefPtr<Gdk::Pixbuf>& picture, int x, int y);

// The part of a picture inside a rectangle, as its own picture (shares no pixels).
Glib::RefPtr<Gdk::Pixbuf> crop(const Glib::RefPtr<Gdk::Pixbuf>& picture, int x, int y, int width,
                               int height);

}  // namespace testsupport
