#include "resources/icon_group.h"

#include <string>

#include "resources/icon_file.h"
#include "resources/little_endian.h"

namespace resources {
namespace {

using le::put_u16;
using le::put_u32;
using le::u16_at;
using le::u32_at;

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kFileEntrySize = 16;
constexpr std::size_t kGroupEntrySize = 14;
constexpr std::uint16_t kIconType = 1;

}  // namespace

IconResources split_icon_file(std::span<const std::uint8_t> icon_file, std::uint16_t first_id) {
  // Whatever the reader accepts has a whole directory and images inside the file.
  const std::size_t count = decode_icon(icon_file).size();
  if (count - 1 > 0xFFFFu - first_id)
    throw InvalidIconImage("icon identifiers from " + std::to_string(first_id) + " run past 65535");
  IconResources out;
  out.group.assign(icon_file.begin(), icon_file.begin() + kHeaderSize);
  for (std::size_t i = 0; i < count; ++i) {
    const auto entry = icon_file.subspan(kHeaderSize + i * kFileEntrySize, kFileEntrySize);
    const auto id = static_cast<std::uint16_t>(first_id + i);
    out.group.insert(out.group.end(), entry.begin(), entry.begin() + 12);
    put_u16(out.group, id);
    const auto image = icon_file.subspan(u32_at(entry, 12), u32_at(entry, 8));
    out.icons.push_back({id, {image.begin(), image.end()}});
  }
  return out;
}

std::vector<IconGroupEntry> decode_icon_group(std::span<const std::uint8_t> group) {
  if (group.size() < kHeaderSize) throw MalformedIconGroup("the icon group is cut short");
  if (u16_at(group, 0) != 0 || u16_at(group, 2) != kIconType)
    throw MalformedIconGroup("not an icon group: its header is not 0, 1");
  const std::size_t count = u16_at(group, 4);
  if (count == 0) throw MalformedIconGroup("the icon group names no image");
  if (group.size() != kHeaderSize + count * kGroupEntrySize)
    throw MalformedIconGroup("the icon group's " + std::to_string(group.size()) +
                             " bytes do not hold its " + std::to_string(count) + " entries");
  std::vector<IconGroupEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kHeaderSize + i * kGroupEntrySize;
    IconGroupEntry e;
    e.width = group[at] == 0 ? 256 : group[at];  // a byte holds 1 to 255; 0 stands for 256
    e.height = group[at + 1] == 0 ? 256 : group[at + 1];
    e.colour_count = group[at + 2];
    e.planes = u16_at(group, at + 4);
    e.bits_per_pixel = u16_at(group, at + 6);
    e.byte_count = u32_at(group, at + 8);
    e.id = u16_at(group, at + 12);
    entries.push_back(e);
  }
  return entries;
}

std::vector<std::uint8_t> join_icon_group(
    std::span<const std::uint8_t> group,
    const std::function<std::vector<std::uint8_t>(std::uint16_t id)>& icon) {
  const auto entries = decode_icon_group(group);
  std::vector<std::uint8_t> file(group.begin(), group.begin() + kHeaderSize);
  std::vector<std::uint8_t> images;
  std::size_t offset = kHeaderSize + entries.size() * kFileEntrySize;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto bytes = icon(entries[i].id);
    if (bytes.size() != entries[i].byte_count)
      throw MalformedIconGroup("icon " + std::to_string(entries[i].id) + " holds " +
                               std::to_string(bytes.size()) + " bytes, not the group's " +
                               std::to_string(entries[i].byte_count));
    const auto entry = group.subspan(kHeaderSize + i * kGroupEntrySize, 12);
    file.insert(file.end(), entry.begin(), entry.end());
    put_u32(file, static_cast<std::uint32_t>(offset));
    offset += bytes.size();
    images.insert(images.end(), bytes.begin(), bytes.end());
  }
  file.insert(file.end(), images.begin(), images.end());
  return file;
}

}  // namespace resources
