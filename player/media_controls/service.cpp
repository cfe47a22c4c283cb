#include "player/media_controls/service.h"

#include <unistd.h>

#include <map>

#include "player/media_controls/interface_xml.h"

namespace player::media_controls {

namespace {

constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

}  // namespace

Service::Service(std::string desktop_entry, CommandHandler on_command)
    : desktop_entry_(std::move(desktop_entry)),
      on_command_(std::move(on_command)),
      vtable_(sigc::mem_fun(*this, &Service::on_method_call),
              sigc::mem_fun(*this, &Service::on_get_property),
              sigc::mem_fun(*this, &Service::on_set_property)) {
  own(kBusName);
}

// The name goes back to the bus first, then the objects: a client never finds the name with
// nothing behind it.
Service::~Service() = default;

void Service::own(const std::string& name) {
  // Should another player hold the name, the bus puts this one in its queue and name_lost
  // comes at once; the instance name is then taken instead, and the place in the queue given
  // back (not asking to be queued would leave GLib to give back a name it never had, and say so).
  name_ = OwnedName(Gio::DBus::own_name(
      Gio::DBus::BUS_TYPE_SESSION, name,
      [this](const Glib::RefPtr<Gio::DBus::Connection>& connection, const Glib::ustring&) {
        on_bus_acquired(connection);
      },
      [this](const Glib::RefPtr<Gio::DBus::Connection>&, const Glib::ustring& acquired) {
        on_name_acquired(acquired);
      },
      [this](const Glib::RefPtr<Gio::DBus::Connection>& connection, const Glib::ustring& lost) {
        on_name_lost(connection, lost);
      },
      Gio::DBus::BUS_NAME_OWNER_FLAGS_NONE));
}

void Service::on_bus_acquired(const Glib::RefPtr<Gio::DBus::Connection>& connection) {
  if (connection_) return;  // exported already, before asking for the instance name
  try {
    registrations_.push_back(std::make_unique<ObjectRegistration>(
        connection, connection->register_object(kObjectPath, root_interface_info(), vtable_)));
    registrations_.push_back(std::make_unique<ObjectRegistration>(
        connection, connection->register_object(kObjectPath, player_interface_info(), vtable_)));
    connection_ = connection;
  } catch (const Glib::Error&) {
    // Another player of this process shows itself there already: this one stays out of sight
    // rather than hold a name with another's objects behind it.
    registrations_.clear();
    name_.reset();
  }
}

void Service::on_name_acquired(const Glib::ustring& name) {
  bus_name_ = name;
}

void Service::on_name_lost(const Glib::RefPtr<Gio::DBus::Connection>& connection,
                           const Glib::ustring& name) {
  bus_name_.clear();
  // No connection: there is no session bus. Silence is the right answer; the player plays on.
  if (!connection) {
    without_bus_ = true;
    return;
  }
  if (name != kBusName) return;
  // Another Sorvanti holds the name: this one shows itself as an instance of it.
  own(std::string(kBusName) + ".instance" + std::to_string(::getpid()));
}

void Service::show_event(const player::PlayerEvent& event) {
  emit_changed(properties_.apply(event));
}

void Service::emit_changed(const std::vector<Glib::ustring>& names) {
  if (names.empty() || !connection_) return;
  std::map<Glib::ustring, Glib::VariantBase> changed;
  for (const auto& name : names)
    changed[name] = properties_.get(name);
  auto parameters = Glib::VariantContainerBase::create_tuple(
      {Glib::Variant<Glib::ustring>::create(kPlayerInterface),
       Glib::Variant<std::map<Glib::ustring, Glib::VariantBase>>::create(changed),
       Glib::Variant<std::vector<Glib::ustring>>::create({})});
  try {
    connection_->emit_signal(kObjectPath, kPropertiesInterface, "PropertiesChanged", "",
                             parameters);
  } catch (const Glib::Error&) {
    // The bus went away: clients are gone with it, nobody is left to tell.
  }
}

void Service::on_method_call(const Glib::RefPtr<Gio::DBus::Connection>&, const Glib::ustring&,
                             const Glib::ustring&, const Glib::ustring& interface_name,
                             const Glib::ustring& method_name, const Glib::VariantContainerBase&,
                             const Glib::RefPtr<Gio::DBus::MethodInvocation>& invocation) {
  // Raise, Quit, Next, Previous, Seek, SetPosition and OpenUri are answered and do nothing,
  // as CanRaise, CanQuit, CanGoNext, CanGoPrevious and CanSeek being false tell clients.
  std::optional<player::PlayerCommand> command;
  if (interface_name == kPlayerInterface) command = properties_.command_for_call(method_name);
  invocation->return_value(Glib::VariantContainerBase());
  if (command) on_command_(*command);
}

void Service::on_get_property(Glib::VariantBase& value, const Glib::RefPtr<Gio::DBus::Connection>&,
                              const Glib::ustring&, const Glib::ustring&,
                              const Glib::ustring& interface_name,
                              const Glib::ustring& property_name) {
  value = interface_name == kRootInterface ? root_property(property_name)
                                           : properties_.get(property_name);
}

bool Service::on_set_property(const Glib::RefPtr<Gio::DBus::Connection>&, const Glib::ustring&,
                              const Glib::ustring&, const Glib::ustring& interface_name,
                              const Glib::ustring& property_name, const Glib::VariantBase& value) {
  // Volume and Rate are the only properties a client may write (the bus refuses the rest).
  // The rate is always 1.0 for live radio: a write of it changes nothing.
  if (interface_name != kPlayerInterface || property_name != "Volume") return true;
  // The player answers with VolumeChanged, and that tells the clients.
  auto volume = Glib::VariantBase::cast_dynamic<Glib::Variant<double>>(value).get();
  if (auto command = PlayerProperties::command_for_volume(volume)) on_command_(*command);
  return true;
}

Glib::VariantBase Service::root_property(const Glib::ustring& name) const {
  if (name == "Identity") return Glib::Variant<Glib::ustring>::create("Sorvanti");
  if (name == "DesktopEntry") return Glib::Variant<Glib::ustring>::create(desktop_entry_);
  if (name == "CanQuit" || name == "CanRaise" || name == "HasTrackList")
    return Glib::Variant<bool>::create(false);
  if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes")
    return Glib::Variant<std::vector<Glib::ustring>>::create({});
  return {};
}

}  // namespace player::media_controls
