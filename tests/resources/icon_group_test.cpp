/*
 * Tests splitting an icon file into its group directory and its separate images, and joining them
 * back. The file is encoded from the application icon drawings, and `split_icon_file` numbers the
 * images with consecutive identifiers starting at the one it is given. `join_icon_group` fetches
 * each image through a lookup callback and must rebuild the same bytes. Truncated, wrong-type,
 * over-long and empty groups are refused, as are images of the wrong size and identifiers that
 * would pass 65535.
 */
#include "resources/icon_group.h"

#include <gtest/gtest.h>

#include <map>

#include "resources/icon_file.h"
#include "resources/tools/application_icon.h"

namespace {

using resources::decode_icon_group;
using resources::join_icon_group;
using resources::MalformedIconGroup;
using resources::split_icon_file;
using Bytes = std::vector<std::uint8_t>;

Bytes application_icon_file() {
  return resources::encode_icon(resources::art::application_icon_images());
}

TEST(IconGroup, SplitsAnIconFileIntoAGroupAndItsImagesAndJoinsThemBack) {
  const Bytes file = application_icon_file();
  const auto split = split_icon_file(file, 30001);
  // A 6-byte header and four 14-byte entries make 62 bytes, two fewer per entry than the file's
  // 16-byte entries.
  ASSERT_EQ(split.group.size(), 6 + 4 * 14u);
  ASSERT_EQ(split.icons.size(), 4u);

  const auto entries = decode_icon_group(split.group);
  // Image data in the file starts after the 6-byte header and four 16-byte entries, at byte 70,
  // with the images back to back in entry order.
  std::size_t offset = 6 + 4 * 16;
  std::map<std::uint16_t, Bytes> by_id;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].id, 30001 + i);
    EXPECT_EQ(split.icons[i].id, entries[i].id);
    EXPECT_EQ(split.icons[i].bytes.size(), entries[i].byte_count);
    // Each image keeps its bytes exactly as the file holds them.
    EXPECT_EQ(split.icons[i].bytes,
              Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
                    file.begin() + static_cast<std::ptrdiff_t>(offset + entries[i].byte_count)));
    offset += entries[i].byte_count;
    by_id[split.icons[i].id] = split.icons[i].bytes;
  }
  // `by_id.at` throws on an identifier the split never produced, so the join may only ask for the
  // four ids in the group.
  EXPECT_EQ(join_icon_group(split.group, [&](std::uint16_t id) { return by_id.at(id); }), file);
}

TEST(IconGroup, MalformedGroupsAreRefused) {
  const auto split = split_icon_file(application_icon_file(), 1);
  // Every proper prefix is tried, from zero bytes up to one byte short of the whole group.
  for (std::size_t n = 0; n < split.group.size(); ++n)
    EXPECT_THROW(decode_icon_group(Bytes(split.group.begin(),
                                         split.group.begin() + static_cast<std::ptrdiff_t>(n))),
                 MalformedIconGroup)
        << n << " bytes";
  Bytes wrong_type = split.group;
  wrong_type[2] = 2;  // a cursor group
  EXPECT_THROW(decode_icon_group(wrong_type), MalformedIconGroup);
  Bytes longer = split.group;
  longer.push_back(0);
  EXPECT_THROW(decode_icon_group(longer), MalformedIconGroup);
  // Reserved 0, type 1 and a count of zero: a well-formed header with no entries is still refused.
  const Bytes empty = {0, 0, 1, 0, 0, 0};
  EXPECT_THROW(decode_icon_group(empty), MalformedIconGroup);
}

TEST(IconGroup, AnIconResourceOfTheWrongSizeIsRefused) {
  const auto split = split_icon_file(application_icon_file(), 1);
  EXPECT_THROW(join_icon_group(split.group,
                               [&](std::uint16_t id) {
                                 // With the first id 1, `id - 1` indexes the split images, and the
                                 // third image comes back one byte short.
                                 Bytes b = split.icons[id - 1].bytes;
                                 if (id == 3) b.pop_back();
                                 return b;
                               }),
               MalformedIconGroup);
}

TEST(IconGroup, IdentifiersMustNotRunPast65535) {
  // Four images from 65533 would need ids up to 65536; from 65532 the last id is exactly 65535.
  EXPECT_THROW(split_icon_file(application_icon_file(), 65533), resources::InvalidIconImage);
  EXPECT_EQ(split_icon_file(application_icon_file(), 65532).icons.back().id, 65535);
}

}  // namespace
