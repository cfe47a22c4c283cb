// Joining a new connection onto the old one: where a server's burst repeats what was passed on,
// only what follows goes on; where a match could be wrong, none is made.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "player/engine/reader/splice.h"
#include "tests/player/reader/pieces.h"

namespace {

using player::reader::StreamHistory;

constexpr std::size_t kKiB = 1024;

// The audio of one long stream: a listener has had `passed` bytes of it when the drop comes.
struct Drop {
  std::string stream = reader_test::noise(400 * kKiB, 7);
  StreamHistory history;

  explicit Drop(std::size_t passed, std::size_t capacity = StreamHistory::kDefaultCapacity)
      : history(capacity) {
    // In pieces, as the reader passes them on, so the window has been trimmed on the way.
    for (auto piece : reader_test::pieces(std::string_view(stream).substr(0, passed), 1400))
      history.append(piece);
  }
  // What a new connection sends: the stream from `from` on, `size` bytes of it so far.
  std::string_view fresh(std::size_t from, std::size_t size) const {
    return std::string_view(stream).substr(from, size);
  }
};

TEST(StreamHistory, JoinsAServersBurstWhereTheOldConnectionEnded) {
  const std::size_t passed = 300 * kKiB;
  Drop drop(passed);
  EXPECT_EQ(drop.history.size(), StreamHistory::kDefaultCapacity);
  // Icecast's burst on connect: the last 60,200 bytes again, then what is new.
  const auto burst = drop.fresh(passed - 60200, 60200 + 5000);
  EXPECT_FALSE(drop.history.needs_more(burst));
  EXPECT_EQ(drop.history.splice_point(burst), std::optional<std::size_t>(60200));

  // The same when the overlap is the whole window, and when nothing is repeated at all but the
  // probe itself sits at the window's end.
  const auto whole = drop.fresh(passed - StreamHistory::kDefaultCapacity, 257 * kKiB);
  EXPECT_EQ(drop.history.splice_point(whole), StreamHistory::kDefaultCapacity);
  const auto probe_only = drop.fresh(passed - StreamHistory::kProbeBytes, 3 * kKiB);
  EXPECT_EQ(drop.history.splice_point(probe_only), StreamHistory::kProbeBytes);
}

TEST(StreamHistory, WaitsWhileTheNewConnectionCannotBeJudged) {
  const std::size_t passed = 300 * kKiB;
  Drop drop(passed);
  // Under the probe's size: nothing can be said yet.
  const auto little = drop.fresh(passed - 60200, StreamHistory::kProbeBytes - 1);
  EXPECT_TRUE(drop.history.needs_more(little));
  EXPECT_EQ(drop.history.splice_point(little), std::nullopt);
  // Found, but all of it is still repeat: the point where the old connection ended has not come.
  const auto repeat = drop.fresh(passed - 60200, 30000);
  EXPECT_TRUE(drop.history.needs_more(repeat));
  EXPECT_EQ(drop.history.splice_point(repeat), std::nullopt);
  // Exactly up to that point: judged, and nothing of it is new.
  const auto all_repeat = drop.fresh(passed - 60200, 60200);
  EXPECT_FALSE(drop.history.needs_more(all_repeat));
  EXPECT_EQ(drop.history.splice_point(all_repeat), std::optional<std::size_t>(60200));
}

TEST(StreamHistory, MakesNoJoinThatCouldBeWrong) {
  const std::size_t passed = 300 * kKiB;
  Drop drop(passed);
  const auto other = reader_test::noise(70 * kKiB, 99);
  std::string switched(drop.fresh(passed - 60200, 30000));  // the encoder changed mid-burst
  switched += other.substr(0, 40000);
  const struct {
    const char* what;
    std::string_view fresh;
  } cases[] = {
      {"restarted server: nothing in common", other},
      // The burst began before the oldest byte still kept.
      {"overlap longer than the history", drop.fresh(passed - 260 * kKiB, 270 * kKiB)},
      // Only the last 1000 bytes are repeated: the probe runs past the history's end.
      {"overlap shorter than the probe", drop.fresh(passed - 1000, 10 * kKiB)},
      {"probe found, the rest differs", switched},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(drop.history.needs_more(c.fresh)) << c.what;
    EXPECT_EQ(drop.history.splice_point(c.fresh), std::nullopt) << c.what;
  }
}

TEST(StreamHistory, NeverJoinsWhereTheProbeRecurs) {
  // Digital silence, and a stream that loops a 1000-byte stretch: the probe occurs all over.
  const auto loop = reader_test::noise(1000, 3);
  std::string looped;
  while (looped.size() < 100 * kKiB)
    looped += loop;
  for (const std::string& stream : {std::string(100 * kKiB, '\0'), looped}) {
    StreamHistory history;
    history.append(stream);
    const auto fresh = std::string_view(stream).substr(stream.size() - 10 * kKiB);
    EXPECT_FALSE(history.needs_more(fresh));
    EXPECT_EQ(history.splice_point(fresh), std::nullopt);
  }
}

TEST(StreamHistory, KeepsOnlyItsCapacity) {
  Drop drop(100 * kKiB, 16 * kKiB);
  EXPECT_EQ(drop.history.size(), 16 * kKiB);
  EXPECT_EQ(drop.history.splice_point(drop.fresh(84 * kKiB, 20 * kKiB)), 16 * kKiB);
  EXPECT_EQ(drop.history.splice_point(drop.fresh(84 * kKiB - 1, 20 * kKiB)), std::nullopt);
  drop.history.append(reader_test::noise(20 * kKiB, 5));  // one append longer than the window
  EXPECT_EQ(drop.history.size(), 16 * kKiB);
  drop.history.clear();
  EXPECT_EQ(drop.history.size(), 0u);
  EXPECT_EQ(drop.history.splice_point(drop.fresh(84 * kKiB, 20 * kKiB)), std::nullopt);
}

}  // namespace
