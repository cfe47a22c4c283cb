#include "player/engine/reader/splice.h"

namespace player::reader {

StreamHistory::StreamHistory(std::size_t capacity) : capacity_(capacity) {}
void StreamHistory::append(std::string_view bytes) {
  bytes_.append(bytes);
}
void StreamHistory::clear() {
  bytes_.clear();
}
std::size_t StreamHistory::size() const {
  return bytes_.size();
}
bool StreamHistory::needs_more(std::string_view) const {
  return false;
}
std::optional<std::size_t> StreamHistory::splice_point(std::string_view) const {
  return std::nullopt;
}

}  // namespace player::reader
