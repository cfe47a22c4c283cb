/*
 * Registers, on first use, a subclass of GTK's widget accessible that also implements AtkAction,
 * and installs it as the accessible type of the picture's widget class. Each callback finds its
 * PictureControl back from the accessible's widget through Glib::wrap.
 */
#include "forms/picture_accessible.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include "forms/picture_control.h"

namespace forms {
namespace {

struct PictureAccessible {
  GtkWidgetAccessible parent;
};
struct PictureAccessibleClass {
  GtkWidgetAccessibleClass parent_class;
};

// Set by class_init before it replaces the hook, so initialize can chain up to GTK's own.
void (*parent_initialize)(AtkObject*, gpointer) = nullptr;

PictureControl* picture_of(GtkWidget* widget) {
  // A widget that is gone or not a PictureControl gives null, and every caller then declines.
  return widget ? dynamic_cast<PictureControl*>(Glib::wrap(widget)) : nullptr;
}

PictureControl* picture_of(gpointer accessible) {
  return picture_of(gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)));
}

void initialize(AtkObject* object, gpointer widget) {
  parent_initialize(object, widget);
  atk_object_set_role(object, ATK_ROLE_PUSH_BUTTON);
  if (PictureControl* picture = picture_of(GTK_WIDGET(widget));
      picture && !picture->accessible_name().empty())
    atk_object_set_name(object, picture->accessible_name().c_str());
}

void class_init(gpointer klass, gpointer) {
  AtkObjectClass* object_class = ATK_OBJECT_CLASS(klass);
  parent_initialize = object_class->initialize;
  object_class->initialize = initialize;
}

gboolean do_action(AtkAction* action, gint i) {
  PictureControl* picture = picture_of(action);
  // Only action 0 exists; a disabled or hidden picture refuses it. The click is queued, so the
  // tool gets TRUE before any handler runs.
  if (i != 0 || !picture || !picture->is_sensitive() || !picture->get_visible()) return FALSE;
  picture->click_from_assistive_tool();
  return TRUE;
}

gint get_n_actions(AtkAction*) {
  return 1;
}

const gchar* get_name(AtkAction*, gint i) {
  return i == 0 ? "click" : nullptr;
}

const gchar* get_localized_name(AtkAction*, gint i) {
  return i == 0 ? "Pulsar" : nullptr;
}

// As GTK's menu items write theirs, "mnemonic;path;accelerator": the picture's key works from
// anywhere in its window, so it is an accelerator, which a screen reader says after the name.
const gchar* get_keybinding(AtkAction* action, gint i) {
  PictureControl* picture = picture_of(action);
  if (i != 0 || !picture || picture->shortcut().empty()) return nullptr;
  // The text is owned by the picture, so the returned pointer lives as long as it does.
  return picture->key_binding().c_str();
}

void action_init(gpointer iface, gpointer) {
  auto* action = static_cast<AtkActionIface*>(iface);
  action->do_action = do_action;
  action->get_n_actions = get_n_actions;
  action->get_name = get_name;
  action->get_localized_name = get_localized_name;
  action->get_keybinding = get_keybinding;
}

GType picture_accessible_type() {
  // Registered once by the static's initializer; the null instance init is enough because neither
  // struct adds fields.
  static const GType type = [] {
    const GType t = g_type_register_static_simple(
        GTK_TYPE_WIDGET_ACCESSIBLE, "FormsPictureAccessible", sizeof(PictureAccessibleClass),
        class_init, sizeof(PictureAccessible), nullptr, GTypeFlags{});
    const GInterfaceInfo action{action_init, nullptr, nullptr};
    g_type_add_interface_static(t, ATK_TYPE_ACTION, &action);
    return t;
  }();
  return type;
}

}  // namespace

void use_picture_accessible(void* widget_class, void*) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(widget_class), picture_accessible_type());
}

}  // namespace forms
