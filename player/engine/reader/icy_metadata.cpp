#include "player/engine/reader/icy_metadata.h"

namespace player::reader {

IcyStripper::IcyStripper(std::size_t metaint) : metaint_(metaint), audio_left_(metaint) {}

void IcyStripper::feed(std::string_view bytes, std::string& audio_out, std::vector<std::string>&) {
  audio_out.append(bytes);
}

std::optional<std::string> icy_stream_title(std::string_view) {
  return std::nullopt;
}

}  // namespace player::reader
