#include "player/strip/status_display.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

namespace player {
namespace {

// The notification: an accessible object of its own, with no widget behind it (a widget would
// take room in the display and say its text a second time). It is the status bar's last child.
struct Notice {
  AtkObject parent;
  gboolean shown;
};
struct NoticeClass {
  AtkObjectClass parent_class;
};

GType notice_type();

gint notice_index_in_parent(AtkObject* object) {
  AtkObject* parent = atk_object_get_parent(object);
  return parent ? atk_object_get_n_accessible_children(parent) - 1 : -1;
}

AtkStateSet* notice_state_set(AtkObject* object) {
  AtkStateSet* states = atk_state_set_new();
  atk_state_set_add_state(states, ATK_STATE_VISIBLE);
  if (reinterpret_cast<Notice*>(object)->shown) atk_state_set_add_state(states, ATK_STATE_SHOWING);
  return states;
}

void notice_class_init(gpointer klass, gpointer) {
  AtkObjectClass* object_class = ATK_OBJECT_CLASS(klass);
  object_class->get_index_in_parent = notice_index_in_parent;
  object_class->ref_state_set = notice_state_set;
}

GType notice_type() {
  static const GType type =
      g_type_register_static_simple(ATK_TYPE_OBJECT, "SorvantiStripNotice", sizeof(NoticeClass),
                                    notice_class_init, sizeof(Notice), nullptr, GTypeFlags{});
  return type;
}

// The display's accessible: GTK's own for a box, with the status-bar role and the notice
// after the box's children.
struct StatusBarAccessible {
  GtkContainerAccessible parent;
  AtkObject* notice;  // owned
};
struct StatusBarAccessibleClass {
  GtkContainerAccessibleClass parent_class;
};

GObjectClass* parent_class = nullptr;

AtkObject* notice_of(AtkObject* status_bar) {
  return reinterpret_cast<StatusBarAccessible*>(status_bar)->notice;
}

void status_bar_initialize(AtkObject* object, gpointer widget) {
  ATK_OBJECT_CLASS(parent_class)->initialize(object, widget);
  atk_object_set_role(object, ATK_ROLE_STATUSBAR);
  AtkObject* notice = ATK_OBJECT(g_object_new(notice_type(), nullptr));
  atk_object_set_role(notice, ATK_ROLE_NOTIFICATION);
  atk_object_set_parent(notice, object);
  reinterpret_cast<StatusBarAccessible*>(object)->notice = notice;
}

gint status_bar_n_children(AtkObject* object) {
  return ATK_OBJECT_CLASS(parent_class)->get_n_children(object) + 1;
}

AtkObject* status_bar_ref_child(AtkObject* object, gint i) {
  if (i == status_bar_n_children(object) - 1 && notice_of(object))
    return ATK_OBJECT(g_object_ref(notice_of(object)));
  return ATK_OBJECT_CLASS(parent_class)->ref_child(object, i);
}

void status_bar_finalize(GObject* object) {
  // The notice holds no reference back: its parent pointer goes with this object.
  if (AtkObject* notice = notice_of(ATK_OBJECT(object))) {
    g_object_unref(notice);
    reinterpret_cast<StatusBarAccessible*>(object)->notice = nullptr;
  }
  parent_class->finalize(object);
}

void status_bar_class_init(gpointer klass, gpointer) {
  parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = status_bar_finalize;
  AtkObjectClass* object_class = ATK_OBJECT_CLASS(klass);
  object_class->initialize = status_bar_initialize;
  object_class->get_n_children = status_bar_n_children;
  object_class->ref_child = status_bar_ref_child;
}

GType status_bar_accessible_type() {
  static const GType type =
      g_type_register_static_simple(GTK_TYPE_CONTAINER_ACCESSIBLE, "SorvantiStatusBarAccessible",
                                    sizeof(StatusBarAccessibleClass), status_bar_class_init,
                                    sizeof(StatusBarAccessible), nullptr, GTypeFlags{});
  return type;
}

void use_status_bar_accessible(void* widget_class, void*) {
  auto* klass = GTK_WIDGET_CLASS(widget_class);
  gtk_widget_class_set_accessible_type(klass, status_bar_accessible_type());
  // A box's class gives its accessible the filler role after initialising it.
  gtk_widget_class_set_accessible_role(klass, ATK_ROLE_STATUSBAR);
}

}  // namespace

StatusDisplay::StatusDisplay()
    : Glib::ObjectBase("SorvantiStatusDisplay"),
      Glib::ExtraClassInit(use_status_bar_accessible),
      Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {}

void StatusDisplay::announce(const Glib::ustring& text) {
  AtkObject* notice = notice_of(gtk_widget_get_accessible(GTK_WIDGET(gobj())));
  if (!notice) return;
  auto* shown = &reinterpret_cast<Notice*>(notice)->shown;
  // Gone, then back with its new words: each announcement is a notification showing anew.
  if (*shown) {
    *shown = FALSE;
    atk_object_notify_state_change(notice, ATK_STATE_SHOWING, FALSE);
  }
  atk_object_set_name(notice, text.c_str());
  *shown = TRUE;
  atk_object_notify_state_change(notice, ATK_STATE_SHOWING, TRUE);
}

}  // namespace player
