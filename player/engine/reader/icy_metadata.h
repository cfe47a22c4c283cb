#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace player::reader {

// Splits a stream asked for with "Icy-MetaData: 1" into its audio and its metadata blocks:
// after every `metaint` audio bytes comes one length byte n and n * 16 bytes of metadata. Works
// on pieces of any size; one stripper per connection, since every connection starts counting
// afresh.
class IcyStripper {
 public:
  static constexpr std::size_t kMaxBlockBytes = 255 * 16;

  // metaint 0: the server sends no metadata, everything is audio.
  explicit IcyStripper(std::size_t metaint);

  // Appends the audio found in `bytes` to `audio_out`, and the raw title of every completed block
  // that names one to `titles_out` (an empty title too: the station cleared it).
  void feed(std::string_view bytes, std::string& audio_out, std::vector<std::string>& titles_out);

 private:
  std::size_t metaint_;
  std::size_t audio_left_;  // audio bytes before the next length byte
  bool in_block_ = false;
  std::size_t block_left_ = 0;
  std::string block_;
};

// The StreamTitle of one metadata block, as raw bytes (the text is cleaned where it is shown), or
// nullopt if the block names none. Blocks look like "StreamTitle='Artist - Song';StreamUrl='';"
// padded with NULs. Servers do not escape quotes, so a title ends at the first "';" and an
// apostrophe inside it ("Guns N' Roses") stays.
std::optional<std::string> icy_stream_title(std::string_view block);

}  // namespace player::reader
