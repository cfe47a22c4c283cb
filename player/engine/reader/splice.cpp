#include "player/engine/reader/splice.h"

#include <algorithm>

#include <string.h>  // memmem: linear time even on silence, where naive searches crawl

namespace player::reader {

StreamHistory::StreamHistory(std::size_t capacity) : capacity_(capacity) {}

void StreamHistory::append(std::string_view bytes) {
  if (bytes.size() >= capacity_) {
    bytes_.assign(bytes.substr(bytes.size() - capacity_));
    return;
  }
  bytes_.append(bytes);
  // Dropping the oldest bytes once the store holds twice the window keeps appends cheap.
  if (bytes_.size() >= 2 * capacity_) bytes_.erase(0, bytes_.size() - capacity_);
}

void StreamHistory::clear() {
  bytes_.clear();
}

std::size_t StreamHistory::size() const {
  return window().size();
}

std::string_view StreamHistory::window() const {
  std::string_view all(bytes_);
  return all.size() > capacity_ ? all.substr(all.size() - capacity_) : all;
}

std::optional<std::size_t> StreamHistory::unique_position(std::string_view probe) const {
  const auto history = window();
  const auto find = [&](std::size_t from) -> std::optional<std::size_t> {
    if (from >= history.size()) return std::nullopt;
    const void* hit =
        memmem(history.data() + from, history.size() - from, probe.data(), probe.size());
    if (!hit) return std::nullopt;
    return static_cast<std::size_t>(static_cast<const char*>(hit) - history.data());
  };
  const auto first = find(0);
  if (!first || find(*first + 1)) return std::nullopt;
  return first;
}

std::optional<std::size_t> StreamHistory::overlap_start(std::string_view fresh) const {
  if (fresh.size() < kProbeBytes) return std::nullopt;
  const auto at = unique_position(fresh.substr(0, kProbeBytes));
  if (!at) return std::nullopt;
  // The overlap runs from there to the history's end; all of it that has come must match, not
  // just the probe.
  const auto overlap = window().substr(*at);
  const auto n = std::min(overlap.size(), fresh.size());
  if (fresh.substr(0, n) != overlap.substr(0, n)) return std::nullopt;
  return at;
}

bool StreamHistory::needs_more(std::string_view fresh) const {
  if (fresh.size() < kProbeBytes) return true;
  const auto at = overlap_start(fresh);
  return at && window().size() - *at > fresh.size();
}

std::optional<std::size_t> StreamHistory::splice_point(std::string_view fresh) const {
  const auto at = overlap_start(fresh);
  if (!at || window().size() - *at > fresh.size()) return std::nullopt;
  return window().size() - *at;
}

}  // namespace player::reader
