#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <giomm/dbusconnection.h>
#include <giomm/dbusinterfacevtable.h>

#include "player/media_controls/bus_handles.h"
#include "player/media_controls/player_properties.h"
#include "player/player_command.h"
#include "player/player_event.h"

// The player on the session bus as every Linux media player is: the desktop's media keys and
// controls, and tools such as playerctl, see what plays and can play, pause and stop it.
namespace player::media_controls {

// The bus name's base; a second Sorvanti running at the same time takes
// "org.mpris.MediaPlayer2.sorvanti.instance<pid>".
inline constexpr const char* kBusName = "org.mpris.MediaPlayer2.sorvanti";

class Service {
 public:
  using CommandHandler = std::function<void(const player::PlayerCommand&)>;

  // Asks the session bus for the player's name and exports the player there, on the main loop
  // as the bus answers. Without a session bus nothing happens and nothing is said: the player
  // plays as before. `desktop_entry` is the application id, the name of its desktop file.
  Service(std::string desktop_entry, CommandHandler on_command);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // What the player tells; clients hear of whatever changed for them.
  void show_event(const player::PlayerEvent& event);

  // The name held on the bus; empty until the bus gave it, and for good without a bus.
  const std::string& bus_name() const { return bus_name_; }
  // True once it is known that there is no session bus to be seen on.
  bool without_bus() const { return without_bus_; }

 private:
  void own(const std::string& name);
  void on_bus_acquired(const Glib::RefPtr<Gio::DBus::Connection>& connection);
  void on_name_acquired(const Glib::ustring& name);
  void on_name_lost(const Glib::RefPtr<Gio::DBus::Connection>& connection,
                    const Glib::ustring& name);

  void on_method_call(const Glib::RefPtr<Gio::DBus::Connection>& connection,
                      const Glib::ustring& sender, const Glib::ustring& object_path,
                      const Glib::ustring& interface_name, const Glib::ustring& method_name,
                      const Glib::VariantContainerBase& parameters,
                      const Glib::RefPtr<Gio::DBus::MethodInvocation>& invocation);
  void on_get_property(Glib::VariantBase& value,
                       const Glib::RefPtr<Gio::DBus::Connection>& connection,
                       const Glib::ustring& sender, const Glib::ustring& object_path,
                       const Glib::ustring& interface_name, const Glib::ustring& property_name);
  bool on_set_property(const Glib::RefPtr<Gio::DBus::Connection>& connection,
                       const Glib::ustring& sender, const Glib::ustring& object_path,
                       const Glib::ustring& interface_name, const Glib::ustring& property_name,
                       const Glib::VariantBase& value);

  Glib::VariantBase root_property(const Glib::ustring& name) const;
  void emit_changed(const std::vector<Glib::ustring>& names);

  std::string desktop_entry_;
  CommandHandler on_command_;
  PlayerProperties properties_;
  Gio::DBus::InterfaceVTable vtable_;  // the bus calls into it while the objects are exported
  Glib::RefPtr<Gio::DBus::Connection> connection_;
  std::vector<std::unique_ptr<ObjectRegistration>> registrations_;  // after vtable_: gone first
  OwnedName name_;
  std::string bus_name_;
  bool without_bus_ = false;
};

}  // namespace player::media_controls
