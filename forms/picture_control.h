#pragma once

#include <functional>

#include <gdkmm/pixbuf.h>
#include <glibmm/extraclassinit.h>
#include <gtkmm/drawingarea.h>

#include "forms/control.h"
#include "forms/design.h"
#include "forms/idle_call.h"

namespace forms {

// A stored picture in its rectangle, stretched to fill it or drawn at natural size from the
// top-left corner. A press and release of the left button on it is a Click; so is the "click"
// action of its accessible object, which assistive tools see as a button named by the design.
class PictureControl : public Control, public Glib::ExtraClassInit, public Gtk::DrawingArea {
 public:
  PictureControl(const PictureDesign& design, Glib::RefPtr<Gdk::Pixbuf> picture,
                 std::function<void()> on_click);

  // What is drawn, at the size it is drawn (null when there is no picture).
  Glib::RefPtr<Gdk::Pixbuf> drawn_picture() const { return drawn_; }

  const std::string& accessible_name() const { return accessible_name_; }
  // Its key, as the design writes it (empty for none).
  const std::string& shortcut() const { return shortcut_; }
  // Its key as assistive tools read it: ";;F5" (see picture_accessible.cpp).
  const std::string& key_binding() const { return key_binding_; }
  // Whether `event` is its key (with the same modifiers).
  bool is_shortcut(const GdkEventKey& event) const;
  // An assistive tool's "click": the Click runs once the loop is idle, after the tool has had
  // its answer (a handler may open a modal message box).
  void click_from_assistive_tool() { click_later_.request(); }
  // Its key, pressed: the same Click, once the loop is idle like the tool's.
  void click_from_shortcut() { click_later_.request(); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  Glib::RefPtr<Gdk::Pixbuf> drawn_;
  std::function<void()> on_click_;
  std::string accessible_name_;
  std::string shortcut_;
  std::string key_binding_;
  guint shortcut_key_ = 0;
  GdkModifierType shortcut_modifiers_{};
  IdleCall click_later_;
  bool pressed_ = false;
};

}  // namespace forms
