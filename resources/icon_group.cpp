/*
 * Converts between an icon file and a group resource whose 14-byte entries carry an identifier
 * where the file's 16-byte entries carry an offset. Both directions keep each entry's leading 12
 * bytes as they are. join_icon_group validates the group with decode_icon_group before rebuilding
 * the file.
 */
#include "resources/icon_group.h"

#include <string>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "resources/icon_file.h"

namespace resources {
namespace {

using base::ByteReader;
using base::ByteWriter;

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kFileEntrySize = 16;
constexpr std::size_t kGroupEntrySize = 14;
constexpr std::uint16_t kIconType = 1;

ByteReader group_reader(std::span<const std::uint8_t> group) {
  return ByteReader(group, [](std::size_t, const std::string&, const std::string&) {
    throw MalformedIconGroup("the icon group is cut short");
  });
}

}  // namespace

IconResources split_icon_file(std::span<const std::uint8_t> icon_file, std::uint16_t first_id) {
  // Whatever the reader accepts has a whole directory and images inside the file.
  const std::size_t count = decode_icon(icon_file).size();
  // count is at least 1 here, so count - 1 cannot wrap. Starting from 65534, two images fit and
  // three throw.
  if (count - 1 > 0xFFFFu - first_id)
    throw InvalidIconImage("icon identifiers from " + std::to_string(first_id) + " run past 65535");
  const ByteReader file(icon_file, [](std::size_t, const std::string&, const std::string& en) {
    throw MalformedIconFile(en);
  });
  IconResources out;
  ByteWriter group;
  group.bytes(icon_file.first(kHeaderSize));
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeaderSize + i * kFileEntrySize;
    const auto id = static_cast<std::uint16_t>(first_id + i);
    // The leading 12 bytes of a file entry (sizes, colours, planes, depth, byte count) open the
    // group entry, and the identifier takes the place of the 4-byte offset.
    group.bytes(icon_file.subspan(entry, 12));
    group.u16(id);
    // Offset at +12, size at +8. decode_icon already checked these ranges.
    const auto image = icon_file.subspan(file.u32_at(entry + 12), file.u32_at(entry + 8));
    out.icons.push_back({id, {image.begin(), image.end()}});
  }
  out.group = group.take();
  return out;
}

std::vector<IconGroupEntry> decode_icon_group(std::span<const std::uint8_t> group) {
  ByteReader in = group_reader(group);
  if (in.u16() != 0 || in.u16() != kIconType)
    throw MalformedIconGroup("not an icon group: its header is not 0, 1");
  const std::size_t count = in.u16();
  if (count == 0) throw MalformedIconGroup("the icon group names no image");
  // An exact length, checked before any entry is read: two entries need 6 + 2 * 14 = 34 bytes.
  if (group.size() != kHeaderSize + count * kGroupEntrySize)
    throw MalformedIconGroup("the icon group's " + std::to_string(group.size()) +
                             " bytes do not hold its " + std::to_string(count) + " entries");
  std::vector<IconGroupEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    IconGroupEntry e;
    e.width = in.u8();
    e.height = in.u8();
    if (e.width == 0) e.width = 256;  // a byte holds 1 to 255; 0 stands for 256
    if (e.height == 0) e.height = 256;
    e.colour_count = in.u8();
    in.u8();  // reserved
    e.planes = in.u16();
    e.bits_per_pixel = in.u16();
    e.byte_count = in.u32();
    e.id = in.u16();
    entries.push_back(e);
  }
  return entries;
}

std::vector<std::uint8_t> join_icon_group(
    std::span<const std::uint8_t> group,
    const std::function<std::vector<std::uint8_t>(std::uint16_t id)>& icon) {
  const auto entries = decode_icon_group(group);
  ByteWriter file;
  file.bytes(group.first(kHeaderSize));
  ByteWriter images;
  // One 296-byte image gets offset 6 + 16 = 22 and makes a file of 318 bytes.
  std::size_t offset = kHeaderSize + entries.size() * kFileEntrySize;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto bytes = icon(entries[i].id);
    // The byte count copied into the entry must match the bytes appended, or the offsets that
    // follow would not match the data.
    if (bytes.size() != entries[i].byte_count)
      throw MalformedIconGroup("icon " + std::to_string(entries[i].id) + " holds " +
                               std::to_string(bytes.size()) + " bytes, not the group's " +
                               std::to_string(entries[i].byte_count));
    file.bytes(group.subspan(kHeaderSize + i * kGroupEntrySize, 12));
    file.u32(static_cast<std::uint32_t>(offset));
    offset += bytes.size();
    images.bytes(bytes);
  }
  file.bytes(images.take());
  return file.take();
}

}  // namespace resources
