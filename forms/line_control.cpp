#include "forms/line_control.h"

#include <atkmm/object.h>
#include <gdkmm/general.h>

#include <algorithm>
#include <cstdlib>

#include "forms/twips.h"

namespace forms {

LineControl::LineControl(const LineDesign& design) : Control(design.name), design_(design) {
  const int pen = std::max(1, design.width_pixels);
  const int x1 = to_pixels(design.from.x), y1 = to_pixels(design.from.y);
  const int x2 = to_pixels(design.to.x), y2 = to_pixels(design.to.y);
  left_ = std::min(x1, x2) - pen / 2;
  top_ = std::min(y1, y2) - pen / 2;
  set_size_request(std::abs(x2 - x1) + pen, std::abs(y2 - y1) + pen);
  get_accessible()->set_role(Atk::ROLE_SEPARATOR);
}

bool LineControl::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int pen = std::max(1, design_.width_pixels);
  // Odd pens are centred on a pixel's middle so that they cover whole rows and columns; square
  // caps carry the pen past both end points as the line's own thickness does.
  const double offset = (pen % 2 == 1) ? 0.5 : 0.0;
  Gdk::Cairo::set_source_rgba(cr, to_rgba(design_.color));
  cr->set_line_width(pen);
  cr->set_line_cap(Cairo::LINE_CAP_SQUARE);
  cr->move_to(to_pixels(design_.from.x) - left_ + offset,
              to_pixels(design_.from.y) - top_ + offset);
  cr->line_to(to_pixels(design_.to.x) - left_ + offset, to_pixels(design_.to.y) - top_ + offset);
  cr->stroke();
  return true;
}

}  // namespace forms
