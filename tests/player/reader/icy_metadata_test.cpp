// ICY metadata: audio and titles come apart exactly however the bytes are cut, and titles are
// read as servers write them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/engine/reader/icy_metadata.h"
#include "tests/player/reader/pieces.h"

namespace {

using player::reader::icy_stream_title;
using player::reader::IcyStripper;

// One metadata block as a server sends it: the length byte, then the text padded with NULs to a
// multiple of 16.
std::string block(std::string_view text) {
  const auto units = (text.size() + 15) / 16;
  std::string out(1, static_cast<char>(units));
  out += text;
  out.resize(1 + units * 16, '\0');
  return out;
}

struct Stream {
  std::string bytes;  // as the server sends them
  std::string audio;  // what the decoder must get
  std::vector<std::string> titles;
};

// A stream at Icecast's interval of 16000 bytes, with a title holding apostrophes, one in
// Latin-1, intervals with nothing new, a cleared title and a block of the greatest length.
Stream icecast_stream() {
  constexpr std::size_t kMetaint = 16000;
  const std::string blocks[] = {
      block("StreamTitle='Guns N' Roses - Sweet Child O' Mine';StreamUrl='';"),
      std::string(1, '\0'),
      block("StreamTitle='Canci\xf3n de cuna';"),
      block("StreamUrl='http://radio.example/StreamTitle=no';"),
      block("StreamTitle='';"),
      block("StreamTitle='" + std::string(4060, 'x') + "';"),  // 4075 bytes: 255 units
  };
  Stream s;
  unsigned seed = 0;
  for (const auto& b : blocks) {
    const auto audio = reader_test::noise(kMetaint, ++seed);
    s.bytes += audio + b;
    s.audio += audio;
  }
  s.bytes += "\xff\xfb";  // the next interval has begun
  s.audio += "\xff\xfb";
  s.titles = {"Guns N' Roses - Sweet Child O' Mine", "Canci\xf3n de cuna", "",
              std::string(4060, 'x')};
  return s;
}

TEST(IcyStripper, SplitsAudioFromTitlesInPiecesOfAnySize) {
  const auto stream = icecast_stream();
  ASSERT_EQ(block("StreamTitle='" + std::string(4060, 'x') + "';").size(), 1u + 255 * 16);
  for (auto size : reader_test::kPieceSizes) {
    IcyStripper stripper(16000);
    std::string audio;
    std::vector<std::string> titles;
    for (auto piece : reader_test::pieces(stream.bytes, size))
      stripper.feed(piece, audio, titles);
    EXPECT_TRUE(audio == stream.audio) << "pieces of " << size;
    EXPECT_EQ(titles, stream.titles) << "pieces of " << size;
  }
}

TEST(IcyStripper, WithoutAnIntervalEverythingIsAudio) {
  IcyStripper stripper(0);
  std::string audio;
  std::vector<std::string> titles;
  stripper.feed(std::string_view("\x01StreamTitle='x';", 17), audio, titles);
  EXPECT_EQ(audio.size(), 17u);
  EXPECT_TRUE(titles.empty());
}

TEST(IcyStreamTitle, ReadsTitlesAsServersWriteThem) {
  const struct {
    std::string_view block;
    std::optional<std::string> title;
  } cases[] = {
      {"StreamTitle='Artist - Song';StreamUrl='http://x/';", "Artist - Song"},
      {std::string_view("StreamTitle='Padded';\0\0\0\0\0\0\0\0", 29), "Padded"},
      {"StreamTitle='Rock 'n' Roll';", "Rock 'n' Roll"},
      {"streamtitle='lower-case key';", "lower-case key"},
      {"StreamTitle='no semicolon'", "no semicolon"},
      {"StreamTitle='';", ""},
      {"StreamUrl='x';StreamTitle='second field';", "second field"},
      {"StreamUrl='StreamTitle=in a URL';", std::nullopt},
      {std::string_view("\0StreamTitle='after padding';", 29), std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(icy_stream_title(c.block), c.title) << c.block;
}

}  // namespace
