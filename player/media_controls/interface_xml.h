#pragma once

#include <giomm/dbusintrospection.h>

// The two interfaces a desktop's media controls look for, as D-Bus describes them.
namespace player::media_controls {

inline constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
inline constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
inline constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

// Parsed once; the nodes live as long as the program.
const Glib::RefPtr<Gio::DBus::InterfaceInfo>& root_interface_info();
const Glib::RefPtr<Gio::DBus::InterfaceInfo>& player_interface_info();

}  // namespace player::media_controls
