// Chunked transfer encoding: the body comes out whole however the bytes are cut, and what is not
// chunked encoding is refused before it costs memory.
#include <gtest/gtest.h>

#include <string>

#include "player/engine/reader/chunked_decoder.h"
#include "tests/player/reader/pieces.h"

namespace {

using player::reader::ChunkedDecoder;
using Status = ChunkedDecoder::Status;

struct Decoded {
  Status status;
  std::string body;
  std::string why;
};

Decoded decode_in_pieces(std::string_view bytes, std::size_t size) {
  ChunkedDecoder decoder;
  Decoded out{Status::Ok, {}, {}};
  for (auto piece : reader_test::pieces(bytes, size))
    out.status = decoder.feed(piece, out.body);
  out.why = decoder.why();
  return out;
}

struct ChunkCase {
  const char* what;
  std::string bytes;
  Status status;
  std::string body;  // for Bad: why()
};

TEST(ChunkedDecoder, DecodesInPiecesOfAnySize) {
  const auto audio = reader_test::noise(9000, 1);
  const ChunkCase cases[] = {
      {"extensions ignored, trailers skipped, bytes after the end ignored",
       "4\r\nWiki\r\n5;name=\"x\"\r\npedia\r\n0\r\nExpires: never\r\n\r\nHTTP/1.1 200",
       Status::Ended, "Wikipedia"},
      {"LF only, upper-case size, blanks before an extension", "A \n0123456789\n0\n\n",
       Status::Ended, "0123456789"},
      {"audio in chunks bigger than a read",
       "1f40\r\n" + audio.substr(0, 8000) + "\r\n3e8\r\n" + audio.substr(8000) + "\r\n", Status::Ok,
       audio},
      {"cut inside a chunk", "10\r\n0123456789", Status::Ok, "0123456789"},
      {"not hex", "zz\r\nab\r\n", Status::Bad, "a chunk size line is not a hexadecimal size"},
      {"empty size line", "\r\n", Status::Bad, "a chunk size line is not a hexadecimal size"},
      {"junk after the size", "4x\r\nWiki\r\n", Status::Bad,
       "a chunk size line is not a hexadecimal size"},
      {"size over the cap", "10000000001\r\n", Status::Bad,
       "a chunk size line is not a hexadecimal size"},
      {"size that overflows 64 bits", "100000000000000000000\r\n", Status::Bad,
       "a chunk size line is not a hexadecimal size"},
      {"data longer than its size", "3\r\nabcd\r\n", Status::Bad,
       "a chunk is longer than its size"},
      {"endless size line", "4;" + std::string(2000, 'x'), Status::Bad,
       "a chunk size line is too long"},
      {"endless trailers", "0\r\n" + std::string(20000, 'x'), Status::Bad,
       "the trailer fields are too long"},
  };
  for (const auto& c : cases) {
    for (auto size : reader_test::kPieceSizes) {
      const auto got = decode_in_pieces(c.bytes, size);
      EXPECT_EQ(got.status, c.status) << c.what << ", pieces of " << size;
      EXPECT_EQ(c.status == Status::Bad ? got.why : got.body, c.body)
          << c.what << ", pieces of " << size;
    }
  }
}

TEST(ChunkedDecoder, StaysEndedOrBad) {
  ChunkedDecoder ended;
  std::string body;
  EXPECT_EQ(ended.feed("0\r\n\r\n", body), Status::Ended);
  EXPECT_EQ(ended.feed("5\r\nhello\r\n", body), Status::Ended);
  EXPECT_EQ(body, "");

  ChunkedDecoder bad;
  EXPECT_EQ(bad.feed("x\r\n", body), Status::Bad);
  EXPECT_EQ(bad.feed("5\r\nhello\r\n", body), Status::Bad);
  EXPECT_EQ(body, "");
}

}  // namespace
