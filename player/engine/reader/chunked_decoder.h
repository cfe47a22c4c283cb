#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace player::reader {

// Undoes "Transfer-Encoding: chunked" on bytes as they arrive, in pieces of any size. Chunk
// extensions are ignored and trailer fields skipped: a stream has no use for either. Nothing is
// held back but the size line being read, so a huge chunk costs no memory; only lines are capped.
class ChunkedDecoder {
 public:
  enum class Status {
    Ok,     // all bytes taken, more may come
    Ended,  // the last chunk and its trailers were read; later bytes are ignored
    Bad,    // not chunked encoding (why() says how); later bytes are ignored
  };

  static constexpr std::size_t kMaxLineBytes = 1024;  // a size line with its extensions
  static constexpr std::size_t kMaxTrailerBytes = 16 * 1024;
  static constexpr std::uint64_t kMaxChunkSize = std::uint64_t{1} << 40;

  // Appends the body's bytes found in `bytes` to `body_out`.
  Status feed(std::string_view bytes, std::string& body_out);
  const std::string& why() const { return why_; }

 private:
  enum class Part { SizeLine, Data, DataEnd, Trailers, Ended, Bad };

  Status fail(std::string why);
  bool take_size_line();

  Part part_ = Part::SizeLine;
  std::string line_;
  std::uint64_t left_ = 0;  // data bytes of this chunk still to come
  std::size_t trailer_bytes_ = 0;
  std::string why_;
};

}  // namespace player::reader
