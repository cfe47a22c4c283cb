/*
 * Parses one D-Bus introspection document that describes both media player interfaces, and hands
 * out each interface's description for the service to pass to register_object. The XML is parsed
 * on the first call of either accessor, through a function-local static, and that one parsed node
 * backs both lookups, so every caller gets the same objects for the program's lifetime.
 */
#include "player/media_controls/interface_xml.h"

namespace player::media_controls {

namespace {

// Every member of both interfaces is declared, including those this player cannot do (Next,
// Seek, Quit...): clients build their proxies from this, and calling those does nothing, as
// the Can... properties tell them beforehand.
constexpr const char* kXml = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek">
      <arg direction="in" name="Offset" type="x"/>
    </method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri">
      <arg direction="in" name="Uri" type="s"/>
    </method>
    <signal name="Seeked">
      <arg name="Position" type="x"/>
    </signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

const Glib::RefPtr<Gio::DBus::NodeInfo>& node_info() {
  // A function-local static is initialised once, on first use, and C++ makes that initialisation
  // thread-safe; giomm reports malformed XML by throwing Glib::Error, which would surface at that
  // first call.
  static const Glib::RefPtr<Gio::DBus::NodeInfo> node = Gio::DBus::NodeInfo::create_for_xml(kXml);
  return node;
}

}  // namespace

const Glib::RefPtr<Gio::DBus::InterfaceInfo>& root_interface_info() {
  // The name must match an interface name in kXml exactly; for a name it does not find,
  // lookup_interface gives an empty RefPtr, which would then reach register_object.
  static const Glib::RefPtr<Gio::DBus::InterfaceInfo> info =
      node_info()->lookup_interface(kRootInterface);
  return info;
}

const Glib::RefPtr<Gio::DBus::InterfaceInfo>& player_interface_info() {
  // The same single lookup as the root accessor, for the interface that carries the playback
  // methods and properties.
  static const Glib::RefPtr<Gio::DBus::InterfaceInfo> info =
      node_info()->lookup_interface(kPlayerInterface);
  return info;
}

}  // namespace player::media_controls
