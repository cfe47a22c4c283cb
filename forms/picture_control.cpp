/*
 * Draws a design's picture in a fixed-size drawing area and turns a left click inside it, its
 * shortcut key or an assistive tool's action into the one Click callback. The ObjectBase name
 * gives the widget its own GType, which ExtraClassInit uses to install the accessible type. A
 * pointer click runs at once; the other two go through the idle call.
 */
#include "forms/picture_control.h"

#include <stdexcept>

#include <gdkmm/general.h>
#include <gtk/gtk.h>

#include "forms/picture_accessible.h"
#include "forms/shown_picture.h"
#include "forms/twips.h"

namespace forms {

PictureControl::PictureControl(const PictureDesign& design, Glib::RefPtr<Gdk::Pixbuf> picture,
                               std::function<void()> on_click)
    : Glib::ObjectBase("FormsPicture"),
      Control(design.name),
      Glib::ExtraClassInit(use_picture_accessible),
      on_click_(std::move(on_click)),
      accessible_name_(design.accessible_name),
      shortcut_(design.shortcut),
      key_binding_(";;" + design.shortcut),
      click_later_([this] {
        if (on_click_) on_click_();
      }) {
  set_size_request(to_pixels(design.rect.width), to_pixels(design.rect.height));
  // Scaled once here rather than at every draw: the layout never changes. One handed over at
  // its shown size already (scaled ahead, see scale_to_shown) is drawn as it is.
  const ShownPicture shown = shown_picture(design);
  drawn_ = picture;
  // Example: a 32×32 picture shown at 64×48 is scaled; one already 64×48 is kept as handed over.
  if (picture && shown.width > 0 &&
      (picture->get_width() != shown.width || picture->get_height() != shown.height))
    drawn_ = Glib::wrap(scale_to_shown(picture->gobj(), shown).release());
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  if (!shortcut_.empty()) {
    // An unreadable key text leaves shortcut_key_ 0 and construction fails.
    gtk_accelerator_parse(shortcut_.c_str(), &shortcut_key_, &shortcut_modifiers_);
    if (shortcut_key_ == 0) throw std::invalid_argument(design.name + ": not a key: " + shortcut_);
  }
}

bool PictureControl::is_shortcut(const GdkEventKey& event) const {
  if (shortcut_key_ == 0) return false;
  // Lock keys fall outside the default mask, and lowercasing lets Caps Lock's capital still match.
  const auto modifiers = event.state & gtk_accelerator_get_default_mod_mask();
  return gdk_keyval_to_lower(event.keyval) == gdk_keyval_to_lower(shortcut_key_) &&
         modifiers == static_cast<guint>(shortcut_modifiers_);
}

bool PictureControl::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (drawn_) {
    Gdk::Cairo::set_source_pixbuf(cr, drawn_, 0, 0);
    cr->paint();
  }
  return true;
}

bool PictureControl::on_button_press_event(GdkEventButton* event) {
  // A double-click's extra press events do not arm the click.
  if (event->type == GDK_BUTTON_PRESS && event->button == 1) pressed_ = true;
  return true;
}

bool PictureControl::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1 || !pressed_) return true;
  pressed_ = false;
  // A release outside the allocation cancels the click.
  const bool inside = event->x >= 0 && event->y >= 0 && event->x < get_allocated_width() &&
                      event->y < get_allocated_height();
  if (inside && on_click_) on_click_();
  return true;
}

}  // namespace forms
