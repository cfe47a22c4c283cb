/*
 * Captures a window's pixels and reads them back. screenshot waits for the window to be mapped,
 * forces one full draw and waits for it, then runs pending work and syncs with the display before
 * copying the window into a pixbuf. pixel_at reads one RGB triple, and crop copies a rectangle out
 * as its own picture.
 */
#include "tests/support/gtk/screenshot.h"

#include <gdk/gdk.h>

#include <stdexcept>

#include "tests/support/loop/pump.h"

namespace testsupport {

Glib::RefPtr<Gdk::Pixbuf> screenshot(Gtk::Window& window) {
  if (!pump_until([&] { return window.get_mapped(); }))
    throw std::runtime_error("screenshot: the window was never mapped");
  // Wait for one complete draw after asking for it, so what is read back is current.
  bool drawn = false;
  auto watch = window.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        drawn = true;
        return false;
      },
      true);
  window.queue_draw();
  const bool ok = pump_until([&] { return drawn; });
  watch.disconnect();
  if (!ok) throw std::runtime_error("screenshot: the window did not draw");
  // Lets work queued by the draw run before the pixels are read.
  pump_pending();
  auto gdk_window = window.get_window();
  // Blocks until the display server has handled every request sent so far, so the read sees the
  // finished frame.
  gdk_display_sync(gdk_window->get_display()->gobj());
  GdkPixbuf* pixels = gdk_pixbuf_get_from_window(gdk_window->gobj(), 0, 0, gdk_window->get_width(),
                                                 gdk_window->get_height());
  if (pixels == nullptr) throw std::runtime_error("screenshot: could not read the window");
  return Glib::wrap(pixels);  // takes the new reference
}

Rgb pixel_at(const Glib::RefPtr<Gdk::Pixbuf>& picture, int x, int y) {
  if (x < 0 || y < 0 || x >= picture->get_width() || y >= picture->get_height())
    throw std::out_of_range("pixel_at: outside the picture");
  const guint8* p =
      picture->get_pixels() + y * picture->get_rowstride() + x * picture->get_n_channels();
  return {p[0], p[1], p[2]};
}

Glib::RefPtr<Gdk::Pixbuf> crop(const Glib::RefPtr<Gdk::Pixbuf>& picture, int x, int y, int width,
                               int height) {
  auto sub = Gdk::Pixbuf::create_subpixbuf(picture, x, y, width, height);
  // A subpixbuf shares the parent's pixels, so it is copied to stand alone.
  return sub->copy();
}

}  // namespace testsupport
