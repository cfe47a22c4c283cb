// The icon group resource and its icon resources, which carry a program's icon inside the
// program: our own writer and reader.
//
// A group is an icon file's directory with each 16-byte entry cut to 14 bytes: the image's
// file offset (4 bytes) gives way to the identifier (2 bytes) of the icon resource that holds
// the image. Each icon resource is one image's bytes exactly as the icon file stores them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

namespace resources {

struct IconGroupEntry {
  int width = 0;         // 1 to 256 pixels
  int height = 0;        // 1 to 256 pixels
  int colour_count = 0;  // as stored: 0 stands for 256 or more
  int planes = 0;
  int bits_per_pixel = 0;
  std::uint32_t byte_count = 0;  // of the icon resource
  std::uint16_t id = 0;          // of the icon resource
  friend bool operator==(const IconGroupEntry&, const IconGroupEntry&) = default;
};

struct IconResource {
  std::uint16_t id = 0;
  std::vector<std::uint8_t> bytes;
};

struct IconResources {
  std::vector<std::uint8_t> group;
  std::vector<IconResource> icons;  // in group order
};

// The bytes are not an icon group this reader accepts: cut short, of another type, empty.
class MalformedIconGroup : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Cuts an icon file into a group and one icon resource per image, numbered from `first_id`
// in file order; every byte of an image is kept. Throws MalformedIconFile for a file that
// decode_icon() refuses, InvalidIconImage when the numbers would run past 65535.
IconResources split_icon_file(std::span<const std::uint8_t> icon_file, std::uint16_t first_id);

// Throws MalformedIconGroup; never reads outside `group`.
std::vector<IconGroupEntry> decode_icon_group(std::span<const std::uint8_t> group);

// The icon file that a group and its icon resources stand for, as a program's icon is shown.
// `icon` gives the bytes of the icon resource with that identifier. Throws MalformedIconGroup,
// also when an icon resource's size is not what the group says.
std::vector<std::uint8_t> join_icon_group(
    std::span<const std::uint8_t> group,
    const std::function<std::vector<std::uint8_t>(std::uint16_t id)>& icon);

}  // namespace resources
