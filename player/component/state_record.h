#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The player's stored state: the record that the main window's design keeps for the player and
// hands to it when it is created. Little-endian: a 32-bit format version, then 23 properties,
// each a 16-bit variant type code and its value, then the extent (width, height in HIMETRIC,
// no type code).
namespace player {

struct PlayerSettings {
  std::string url;
  double rate = 1.0;
  std::int32_t balance = 0;
  double current_position = 0.0;
  std::string default_frame;
  std::int32_t play_count = 1;
  bool auto_start = true;
  std::int32_t current_marker = 0;
  bool invoke_urls = true;
  std::string base_url;
  std::int32_t volume = 50;
  bool mute = false;
  std::string ui_mode = "full";
  bool stretch_to_fit = false;
  bool windowless_video = false;
  bool enabled = true;
  bool enable_context_menu = true;
  bool full_screen = false;
  std::string sami_style;
  std::string sami_lang;
  std::string sami_filename;
  std::string captioning_id;
  bool enable_error_dialogs = false;
  std::uint32_t extent_width = 12938;  // HIMETRIC
  std::uint32_t extent_height = 1720;  // HIMETRIC

  friend bool operator==(const PlayerSettings&, const PlayerSettings&) = default;
};

inline constexpr std::uint32_t kStateRecordVersion = 768;
inline constexpr std::size_t kStateRecordSize = 164;

// Settings that the record cannot hold so that the reader reads them back: a text that is not
// UTF-8, holds a NUL or is over 64 KiB as UTF-16. Nothing is written.
class InvalidStateRecord : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Writes any settings in the record's format (the default record, kDefaultStateRecord of
// player_identity.h, is this of PlayerSettings{}); throws InvalidStateRecord for what it cannot
// hold.
std::vector<std::uint8_t> encode_state_record(const PlayerSettings& settings);

// Reads a record. A short, long or garbled record (wrong version, a wrong type code, a string
// count that is odd or runs past the end, a Boolean other than 0 or 0xFFFF, bad UTF-16)
// raises forms::RuntimeError with a description of what is wrong and where; it never reads
// outside the bytes given.
PlayerSettings decode_state_record(std::span<const std::uint8_t> record);

}  // namespace player
