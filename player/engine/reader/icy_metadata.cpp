#include "player/engine/reader/icy_metadata.h"

#include <algorithm>

#include "player/engine/reader/text.h"

namespace player::reader {

IcyStripper::IcyStripper(std::size_t metaint) : metaint_(metaint), audio_left_(metaint) {}

void IcyStripper::feed(std::string_view bytes, std::string& audio_out,
                       std::vector<std::string>& titles_out) {
  if (metaint_ == 0) {
    audio_out.append(bytes);
    return;
  }
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (audio_left_ > 0) {
      const auto n = std::min(audio_left_, bytes.size() - pos);
      audio_out.append(bytes.substr(pos, n));
      pos += n;
      audio_left_ -= n;
    } else if (!in_block_) {
      block_left_ = static_cast<unsigned char>(bytes[pos++]) * std::size_t{16};
      block_.clear();
      in_block_ = true;
    } else {
      const auto n = std::min(block_left_, bytes.size() - pos);
      block_.append(bytes.substr(pos, n));
      pos += n;
      block_left_ -= n;
    }
    if (in_block_ && block_left_ == 0) {
      // An empty block (length byte 0) is what most intervals carry: nothing changed.
      if (auto title = icy_stream_title(block_)) titles_out.push_back(std::move(*title));
      in_block_ = false;
      audio_left_ = metaint_;
    }
  }
}

std::optional<std::string> icy_stream_title(std::string_view block) {
  block = block.substr(0, block.find('\0'));  // the padding
  constexpr std::string_view kKey = "StreamTitle=";
  constexpr std::string_view kEnd = "';";
  // Fields are "Key='value';" one after another; only a field's start can name the title, so a
  // StreamUrl that happens to contain the words is not read as one.
  std::size_t start = 0;
  while (start < block.size()) {
    const auto end = block.find(kEnd, start);
    const auto field = block.substr(start, end == std::string_view::npos ? end : end - start);
    if (starts_with_ignoring_case(field, kKey)) {
      auto value = field.substr(kKey.size());
      if (!value.empty() && value.front() == '\'') value.remove_prefix(1);
      // The last field may lack its ';': then its closing quote is the block's last one.
      if (end == std::string_view::npos && !value.empty() && value.back() == '\'')
        value.remove_suffix(1);
      return std::string(value);
    }
    if (end == std::string_view::npos) break;
    start = end + kEnd.size();
  }
  return std::nullopt;
}

}  // namespace player::reader
