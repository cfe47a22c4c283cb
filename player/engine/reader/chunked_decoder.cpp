/*
 * Decodes chunked transfer coding with a state machine kept in part_: size line, data, the line
 * end after the data, and trailers after the zero-size chunk. A piece may end anywhere: line_
 * carries a partial line into the next feed, and left_ holds the data the chunk still owes. Once
 * Ended or Bad, the state stays put and every later feed returns it at once.
 */
#include "player/engine/reader/chunked_decoder.h"

#include <algorithm>

namespace player::reader {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ChunkedDecoder::Status ChunkedDecoder::fail(std::string why) {
  part_ = Part::Bad;
  why_ = std::move(why);
  return Status::Bad;
}

ChunkedDecoder::Status ChunkedDecoder::feed(std::string_view bytes, std::string& body_out) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    switch (part_) {
      case Part::Data: {
        // Takes the smaller of what the chunk still owes and what this piece holds. A 5-byte piece
        // against left_ 8000 copies 5 bytes and leaves 7995.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size() - pos));
        body_out.append(bytes.substr(pos, n));
        pos += n;
        left_ -= n;
        if (left_ == 0) part_ = Part::DataEnd;
        break;
      }
      case Part::DataEnd: {
        // The CRLF (or a bare LF) that closes a chunk's data.
        const char c = bytes[pos++];
        if (c == '\n') {
          part_ = Part::SizeLine;
          line_.clear();
        } else if (c == '\r' && line_.empty()) {
          line_.push_back(c);
        } else {
          return fail("a chunk is longer than its size");
        }
        break;
      }
      case Part::SizeLine:
      case Part::Trailers: {
        const auto eol = bytes.find('\n', pos);
        const auto end = eol == std::string_view::npos ? bytes.size() : eol + 1;
        line_.append(bytes.substr(pos, end - pos));
        // The trailer cap counts all trailer lines together, while the size-line cap applies to a
        // single line.
        if (part_ == Part::Trailers) trailer_bytes_ += end - pos;
        pos = end;
        if (part_ == Part::SizeLine && line_.size() > kMaxLineBytes)
          return fail("a chunk size line is too long");
        if (part_ == Part::Trailers && trailer_bytes_ > kMaxTrailerBytes)
          return fail("the trailer fields are too long");
        // Without a newline, the partial line waits in line_ for the next feed.
        if (eol == std::string_view::npos) break;
        if (part_ == Part::SizeLine) {
          if (!take_size_line()) return fail("a chunk size line is not a hexadecimal size");
        } else if (line_ == "\n" || line_ == "\r\n") {
          part_ = Part::Ended;
        }
        line_.clear();
        break;
      }
      case Part::Ended:
        return Status::Ended;
      case Part::Bad:
        return Status::Bad;
    }
  }
  // The whole piece has been used by this point, and an end reached on its last byte is still
  // reported now.
  if (part_ == Part::Ended) return Status::Ended;
  if (part_ == Part::Bad) return Status::Bad;
  return Status::Ok;
}

// "1f40", "1f40;name=value", "0": hex digits, then nothing, blanks or extensions.
bool ChunkedDecoder::take_size_line() {
  std::uint64_t size = 0;
  std::size_t i = 0;
  for (; i < line_.size() && hex_value(line_[i]) >= 0; ++i) {
    size = size * 16 + static_cast<std::uint64_t>(hex_value(line_[i]));
    // The cap is checked after each digit, so the value never overflows: it stops as soon as it
    // passes 2^40, however many digits follow. "1f40" gives 8000.
    if (size > kMaxChunkSize) return false;
  }
  // A line with no leading hex digit, such as ";x" or an empty one, carries no size.
  if (i == 0) return false;
  const auto rest = std::string_view(line_).substr(i);
  const auto after = rest.find_first_not_of(" \t");
  if (after != std::string_view::npos && rest[after] != ';' && rest[after] != '\r' &&
      rest[after] != '\n')
    return false;
  left_ = size;
  // Size 0 marks the last chunk: trailers follow, and left_ stays 0.
  part_ = size == 0 ? Part::Trailers : Part::Data;
  return true;
}

}  // namespace player::reader
