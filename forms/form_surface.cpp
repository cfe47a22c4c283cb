#include "forms/form_surface.h"

#include <gdkmm/general.h>

namespace forms {

FormSurface::FormSurface(const Color& back_color) : back_color_(back_color) {}

bool FormSurface::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  Gdk::Cairo::set_source_rgba(cr, to_rgba(back_color_));
  cr->paint();
  return Gtk::Layout::on_draw(cr);
}

}  // namespace forms
