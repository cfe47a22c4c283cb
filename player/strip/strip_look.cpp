/*
 * Gives the strip its look and its words for the eye and for screen readers. One shared CSS
 * provider styles each display part through the class it is given, and buttons show a theme icon
 * or, where the theme has none, a short text. Tooltips and accessible names are compared before
 * being set, so an unchanged value is not set again. say_in_tooltip keeps its words as data on the
 * widget and hands them over only when a tooltip is asked for.
 */
#include "player/strip/strip_look.h"

#include <atkmm/object.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/image.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/tooltip.h>

namespace player {
namespace {

// Dark green display, like the small LCD of a hi-fi tuner: readable at a glance and clearly
// apart from the controls around it.
constexpr const char* kCss = R"css(
.strip-display {
  background-color: #16231a;
  border: 1px solid #0a110c;
  border-radius: 3px;
  padding: 3px 8px;
}
.strip-state-line {
  color: #7fcf8c;
  font-size: 9pt;
}
.strip-state-line.strip-failed {
  color: #f2b45a;
}
.strip-now-playing {
  color: #d2f7d8;
  font-size: 10.5pt;
  font-weight: bold;
}
)css";

Glib::RefPtr<Gtk::CssProvider> strip_css() {
  // One provider for every strip: parsed once, shared by all the widgets that use it.
  static const Glib::RefPtr<Gtk::CssProvider> provider = [] {
    auto css = Gtk::CssProvider::create();
    css->load_from_data(kCss);
    return css;
  }();
  return provider;
}

}  // namespace

void style_strip_part(Gtk::Widget& widget, const char* css_class) {
  auto context = widget.get_style_context();
  context->add_provider(strip_css(), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  context->add_class(css_class);
}

void set_button_face(Gtk::Button& button, const char* icon, const Glib::ustring& fallback,
                     const Glib::ustring& tooltip) {
  say_in_tooltip(button, tooltip);
  // Without the icon the button shows the fallback text, compared first so an unchanged label is
  // not set again.
  if (!Gtk::IconTheme::get_default()->has_icon(icon)) {
    if (button.get_label() != fallback) button.set_label(fallback);
    return;
  }
  // Reuses the button's image when it is a Gtk::Image; otherwise a managed one goes in, owned by
  // the button and shown even where settings hide button images.
  auto* image = dynamic_cast<Gtk::Image*>(button.get_image());
  if (image == nullptr) {
    image = Gtk::make_managed<Gtk::Image>();
    button.set_image(*image);
    button.set_always_show_image(true);
  }
  if (image->get_storage_type() == Gtk::IMAGE_ICON_NAME && image->property_icon_name() == icon)
    return;
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
}

void say_in_tooltip(Gtk::Widget& widget, const Glib::ustring& words) {
  static const Glib::Quark key("sorvanti-tooltip-words");
  // Only the first call on a widget finds no words under the key, so the tooltip handler is
  // connected once; later calls just replace the words, and the old string is deleted by its
  // destroy function.
  const bool first = widget.get_data(key) == nullptr;
  widget.set_data(key, new Glib::ustring(words),
                  [](void* data) { delete static_cast<Glib::ustring*>(data); });
  if (!first) return;
  widget.set_has_tooltip(true);
  widget.signal_query_tooltip().connect(
      [&widget](int, int, bool, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
        tooltip->set_text(*static_cast<Glib::ustring*>(widget.get_data(key)));
        return true;
      });
}

void set_tooltip(Gtk::Widget& widget, const Glib::ustring& text) {
  if (widget.get_tooltip_text() != text) widget.set_tooltip_text(text);
}

void name_for_screen_readers(Gtk::Widget& widget, const Glib::ustring& name) {
  auto accessible = widget.get_accessible();
  if (accessible->get_name() != name) accessible->set_name(name);
}

}  // namespace player
