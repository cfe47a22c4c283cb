#include "forms/label_control.h"

#include <atkmm/object.h>
#include <gdkmm/general.h>
#include <pangomm/layout.h>

#include "forms/twips.h"

namespace forms {
namespace {

void set_source(const Cairo::RefPtr<Cairo::Context>& cr, const Color& color) {
  Gdk::Cairo::set_source_rgba(cr, to_rgba(color));
}

}  // namespace

LabelControl::LabelControl(const LabelDesign& design) : Control(design.name), design_(design) {
  set_size_request(to_pixels(design.rect.width), to_pixels(design.rect.height));
  // Drawn by hand, so a screen reader learns the text from us rather than from pixels.
  auto accessible = get_accessible();
  accessible->set_role(Atk::ROLE_LABEL);
  accessible->set_name(design.caption);
}

bool LabelControl::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = get_allocated_width();
  if (design_.opaque) {
    set_source(cr, design_.back_color);
    cr->paint();
  }
  Pango::FontDescription font;
  font.set_family(design_.font.family);  // fontconfig substitutes a family it lacks
  font.set_size(static_cast<int>(design_.font.size_points * PANGO_SCALE));
  font.set_weight(static_cast<Pango::Weight>(design_.font.weight));
  font.set_style(design_.font.italic ? Pango::STYLE_ITALIC : Pango::STYLE_NORMAL);
  auto layout = create_pango_layout(design_.caption);
  layout->set_font_description(font);
  layout->set_width(-1);  // one line: no wrapping; what does not fit is clipped
  int text_width = 0, text_height = 0;
  layout->get_pixel_size(text_width, text_height);
  int x = 0;
  if (design_.alignment == Alignment::Center) x = (width - text_width) / 2;
  if (design_.alignment == Alignment::Right) x = width - text_width;
  set_source(cr, design_.fore_color);
  cr->move_to(x, 0);
  layout->show_in_cairo_context(cr);
  return true;
}

}  // namespace forms
