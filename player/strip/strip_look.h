#pragma once

#include <glibmm/ustring.h>
#include <gtkmm/button.h>
#include <gtkmm/widget.h>

// How the strip looks: a small dark display with bright text, and buttons with the theme's
// symbolic icons (or a short text where the theme lacks an icon).
namespace player {

// Gives a widget the strip's own look; `css_class` is one of "strip-display",
// "strip-state-line", "strip-now-playing" (the state line also takes "strip-failed" while a
// failure shows).
void style_strip_part(Gtk::Widget& widget, const char* css_class);

// Shows `icon` on the button, or `fallback` where the icon theme has no such icon; `tooltip`
// says in words what the button does. Setting the face it already has changes nothing.
void set_button_face(Gtk::Button& button, const char* icon, const Glib::ustring& fallback,
                     const Glib::ustring& tooltip);

// Sets the tooltip only when it says something new: every setting reaches assistive tools.
void set_tooltip(Gtk::Widget& widget, const Glib::ustring& text);

// Words for a control's tooltip, put in it only when it shows. A tooltip set as text is also
// the control's description to screen readers, told anew at each change while the control has
// the focus: "Reproducir" twice when the button's name already says it, the volume's new value
// twice. A control's own name and value tell them what these words tell the eye.
void say_in_tooltip(Gtk::Widget& widget, const Glib::ustring& words);

// The name a screen reader says for the widget (its role and state it finds itself). Setting
// the name it already has tells no one anything.
void name_for_screen_readers(Gtk::Widget& widget, const Glib::ustring& name);

}  // namespace player
