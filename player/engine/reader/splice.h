#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace player::reader {

// The last audio bytes passed on, to join a new connection to the old one. A stream server
// starts a new listener with a burst of the last seconds it sent; when the old connection's bytes
// are in that burst, passing on only what follows them gives the listener no repeat and no gap.
class StreamHistory {
 public:
  static constexpr std::size_t kDefaultCapacity = 256 * 1024;
  // How much of a new connection must be found in the history, exactly once, to join it there.
  // Shorter runs are too likely to recur (silence, a looped jingle).
  static constexpr std::size_t kProbeBytes = 2048;

  explicit StreamHistory(std::size_t capacity = kDefaultCapacity);

  void append(std::string_view bytes);
  void clear();
  std::size_t size() const;

  // True while `fresh` (the new connection's audio so far) cannot be judged yet: it is shorter
  // than kProbeBytes, or it is found once and matches but ends before the history does (it is
  // still all repeat). Hold it and ask again with more; once the connection ends, give up and pass
  // it on.
  bool needs_more(std::string_view fresh) const;

  // If the first kProbeBytes of `fresh` occur exactly once in the history and `fresh` matches the
  // history from there to its end, the offset in `fresh` just past that overlap: pass on only
  // fresh[offset...]. Otherwise (and while needs_more) nullopt: pass on fresh as a discontinuity.
  std::optional<std::size_t> splice_point(std::string_view fresh) const;

 private:
  std::string_view window() const;
  // Where the probe starts in window(), if it occurs there exactly once.
  std::optional<std::size_t> unique_position(std::string_view probe) const;
  // Where `fresh` starts in window(), if its probe is found there once and the rest of it
  // matches as far as either goes.
  std::optional<std::size_t> overlap_start(std::string_view fresh) const;

  std::size_t capacity_;
  std::string bytes_;  // the window is its last capacity_ bytes; trimmed now and then
};

}  // namespace player::reader
