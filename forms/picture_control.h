#pragma once

#include <functional>

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>

#include "forms/control.h"
#include "forms/design.h"

namespace forms {

// A stored picture in its rectangle, stretched to fill it or drawn at natural size from the
// top-left corner. A press and release of the left button on it is a Click.
class PictureControl : public Control, public Gtk::DrawingArea {
 public:
  PictureControl(const PictureDesign& design, Glib::RefPtr<Gdk::Pixbuf> picture,
                 std::function<void()> on_click);

  // What is drawn, at the size it is drawn (null when there is no picture).
  Glib::RefPtr<Gdk::Pixbuf> drawn_picture() const { return drawn_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  Glib::RefPtr<Gdk::Pixbuf> drawn_;
  std::function<void()> on_click_;
  bool pressed_ = false;
};

}  // namespace forms
