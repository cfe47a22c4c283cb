#include "player/strip/status_display.h"

#include <deque>

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include "base/glib_handles.h"

namespace player {
namespace {

// A notification: an accessible object of its own, with no widget behind it (a widget would
// take room in the display and say its text a second time). Each announcement is a new one,
// never renamed: a screen reader reads the object an event names when it gets to the event,
// which on a busy machine is after the next announcement has come.
struct Notice {
  AtkObject parent;
  gboolean shown;
};
struct NoticeClass {
  AtkObjectClass parent_class;
};

AtkObject* current_notice(AtkObject* status_bar);

// The newest notice is the status bar's last child; the ones before it are no one's child.
gint notice_index_in_parent(AtkObject* object) {
  AtkObject* parent = atk_object_get_parent(object);
  if (!parent || current_notice(parent) != object) return -1;
  return atk_object_get_n_accessible_children(parent) - 1;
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

base::GObjectPtr<AtkObject> make_notice(AtkObject* status_bar, const char* text) {
  base::GObjectPtr<AtkObject> notice(ATK_OBJECT(g_object_new(notice_type(), nullptr)));
  atk_object_set_role(notice.get(), ATK_ROLE_NOTIFICATION);
  atk_object_set_parent(notice.get(), status_bar);
  atk_object_set_name(notice.get(), text);
  return notice;
}

// The last few notices, the newest last. The ones before it stay alive a little while, for a
// screen reader still on its way to them.
struct Notices {
  static constexpr std::size_t kKept = 4;
  std::deque<base::GObjectPtr<AtkObject>> recent;
};

// The display's accessible: GTK's own for a box, with the status-bar role and the newest notice
// after the box's children.
struct StatusBarAccessible {
  GtkContainerAccessible parent;
  Notices* notices;  // owned
};
struct StatusBarAccessibleClass {
  GtkContainerAccessibleClass parent_class;
};

GObjectClass* parent_class = nullptr;

Notices* notices_of(AtkObject* status_bar) {
  return reinterpret_cast<StatusBarAccessible*>(status_bar)->notices;
}

AtkObject* current_notice(AtkObject* status_bar) {
  Notices* notices = notices_of(status_bar);
  return notices && !notices->recent.empty() ? notices->recent.back().get() : nullptr;
}

void status_bar_initialize(AtkObject* object, gpointer widget) {
  ATK_OBJECT_CLASS(parent_class)->initialize(object, widget);
  atk_object_set_role(object, ATK_ROLE_STATUSBAR);
  auto* notices = new Notices;
  notices->recent.push_back(make_notice(object, ""));
  reinterpret_cast<StatusBarAccessible*>(object)->notices = notices;
}

gint status_bar_n_children(AtkObject* object) {
  return ATK_OBJECT_CLASS(parent_class)->get_n_children(object) + 1;
}

AtkObject* status_bar_ref_child(AtkObject* object, gint i) {
  if (i == status_bar_n_children(object) - 1 && current_notice(object))
    return ATK_OBJECT(g_object_ref(current_notice(object)));
  return ATK_OBJECT_CLASS(parent_class)->ref_child(object, i);
}

void drop_notices(gpointer object) {
  auto* self = reinterpret_cast<StatusBarAccessible*>(object);
  delete self->notices;
  self->notices = nullptr;
}

// A notice holds its parent (ATK takes a reference on it): they go when the display does, or
// the two would keep each other alive.
void status_bar_widget_unset(GtkAccessible* accessible) {
  drop_notices(accessible);
  GTK_ACCESSIBLE_CLASS(parent_class)->widget_unset(accessible);
}

void status_bar_finalize(GObject* object) {
  drop_notices(object);
  parent_class->finalize(object);
}

void status_bar_class_init(gpointer klass, gpointer) {
  parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = status_bar_finalize;
  GTK_ACCESSIBLE_CLASS(klass)->widget_unset = status_bar_widget_unset;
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
  AtkObject* bar = gtk_widget_get_accessible(GTK_WIDGET(gobj()));
  Notices* notices = notices_of(bar);
  if (!notices) return;
  const gint index = atk_object_get_n_accessible_children(bar) - 1;
  AtkObject* before = current_notice(bar);
  notices->recent.push_back(make_notice(bar, text.c_str()));
  AtkObject* notice = notices->recent.back().get();
  // The last child is another object now: tools that keep a copy of the tree hear of it.
  g_signal_emit_by_name(bar, "children-changed::remove", index, before);
  g_signal_emit_by_name(bar, "children-changed::add", index, notice);
  if (reinterpret_cast<Notice*>(before)->shown) {
    reinterpret_cast<Notice*>(before)->shown = FALSE;
    atk_object_notify_state_change(before, ATK_STATE_SHOWING, FALSE);
  }
  reinterpret_cast<Notice*>(notice)->shown = TRUE;
  atk_object_notify_state_change(notice, ATK_STATE_SHOWING, TRUE);
  if (notices->recent.size() > Notices::kKept) notices->recent.pop_front();
}

}  // namespace player
