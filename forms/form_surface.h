#pragma once

#include <gtkmm/layout.h>

#include "forms/color.h"

namespace forms {

// The client area of a window built from a design: elements sit at fixed pixel positions on
// a plain background. It asks for no size of its own, so the window can be made smaller than
// its content (which is then cut off at the right and bottom) or larger (more background).
class FormSurface : public Gtk::Layout {
 public:
  explicit FormSurface(const Color& back_color);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Color back_color_;
};

}  // namespace forms
