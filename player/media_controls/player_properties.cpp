#include "player/media_controls/player_properties.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <type_traits>
#include <utility>

#include <glibmm/variantdbusstring.h>

namespace player::media_controls {

namespace {

// The interface knows three states. A station being reached, buffering or reconnecting is
// one the listener asked to hear: it counts as playing, so a desktop's play/pause key pauses
// it rather than starting it again.
const char* status_of(player::PlaybackState state) {
  switch (state) {
    case player::PlaybackState::Connecting:
    case player::PlaybackState::Buffering:
    case player::PlaybackState::Playing:
    case player::PlaybackState::Reconnecting:
      return "Playing";
    case player::PlaybackState::Paused:
      return "Paused";
    case player::PlaybackState::Idle:
    case player::PlaybackState::Stopped:
    case player::PlaybackState::Failed:
      break;
  }
  return "Stopped";
}

// Texts reach us as UTF-8 from the engine; a D-Bus string must be valid, whatever a station sent.
Glib::ustring valid(const std::string& text) {
  Glib::ustring s(text);
  return s.validate() ? s : s.make_valid();
}

constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

}  // namespace

std::vector<Glib::ustring> PlayerProperties::apply(const player::PlayerEvent& event) {
  return std::visit(
      [this](const auto& e) -> std::vector<Glib::ustring> {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, player::StateChanged>) {
          const char* status = status_of(e.state);
          if (std::string_view(status) == playback_status_) return {};
          playback_status_ = status;
          return {"PlaybackStatus"};
        } else if constexpr (std::is_same_v<E, player::StationName>) {
          if (e.name == station_) return {};
          set_now_playing(e.name, title_);
          return {"Metadata"};
        } else if constexpr (std::is_same_v<E, player::TitleChanged>) {
          if (e.title == title_) return {};
          set_now_playing(station_, e.title);
          return {"Metadata"};
        } else if constexpr (std::is_same_v<E, player::VolumeChanged>) {
          if (e.volume == volume_) return {};
          volume_ = e.volume;
          return {"Volume"};
        } else {
          return {};
        }
      },
      event);
}

void PlayerProperties::set_now_playing(std::string station, std::string title) {
  station_ = std::move(station);
  title_ = std::move(title);
  ++track_;
}

// A station is not a track list: the "track" is what is on the air now, and it changes with
// each station and each title. The title line is the now-playing title, or the station's name
// while the station sends none; the station's name then goes in the artist line, which is the
// second line every desktop's media controls show (the album line most of them hide).
Glib::VariantBase PlayerProperties::metadata() const {
  std::map<Glib::ustring, Glib::VariantBase> m;
  if (station_.empty() && title_.empty()) {
    m["mpris:trackid"] =
        Glib::Variant<Glib::DBusObjectPathString>::create(Glib::DBusObjectPathString(kNoTrack));
  } else {
    m["mpris:trackid"] = Glib::Variant<Glib::DBusObjectPathString>::create(
        Glib::DBusObjectPathString("/org/sorvanti/Sorvanti/Track/" + std::to_string(track_)));
    m["xesam:title"] =
        Glib::Variant<Glib::ustring>::create(valid(title_.empty() ? station_ : title_));
    if (!title_.empty() && !station_.empty())
      m["xesam:artist"] = Glib::Variant<std::vector<Glib::ustring>>::create({valid(station_)});
  }
  return Glib::Variant<std::map<Glib::ustring, Glib::VariantBase>>::create(m);
}

Glib::VariantBase PlayerProperties::get(const Glib::ustring& name) const {
  if (name == "PlaybackStatus") return Glib::Variant<Glib::ustring>::create(playback_status_);
  if (name == "Metadata") return metadata();
  if (name == "Volume") return Glib::Variant<double>::create(volume_ / 100.0);
  // Live radio: no position to report or seek to, one rate, and no list to move through.
  if (name == "Position") return Glib::Variant<gint64>::create(0);
  if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate")
    return Glib::Variant<double>::create(1.0);
  if (name == "CanPlay" || name == "CanPause" || name == "CanControl")
    return Glib::Variant<bool>::create(true);
  if (name == "CanGoNext" || name == "CanGoPrevious" || name == "CanSeek")
    return Glib::Variant<bool>::create(false);
  return {};
}

std::optional<player::PlayerCommand> PlayerProperties::command_for_call(
    const Glib::ustring& method) const {
  if (method == "Play") return player::Play{};
  if (method == "Pause") return player::Pause{};
  if (method == "Stop") return player::Stop{};
  if (method == "PlayPause") {
    if (std::string_view(playback_status_) == "Playing") return player::Pause{};
    return player::Play{};
  }
  return std::nullopt;
}

std::optional<player::PlayerCommand> PlayerProperties::command_for_volume(double volume) {
  if (std::isnan(volume)) return std::nullopt;
  // Clients may ask for less than nothing or more than full; the player has 0..100.
  double clamped = std::clamp(volume, 0.0, 1.0);
  return player::SetVolume{static_cast<int>(std::lround(clamped * 100.0))};
}

}  // namespace player::media_controls
