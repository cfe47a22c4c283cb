/*
 * Writes and reads palette icon files. encode_icon validates every image first, then writes the
 * directory with offsets summed from icon_image_byte_count, then emits each image with
 * write_image; the sizes in the directory and the bytes emitted must agree. decode_icon reads the
 * directory and has check_layout prove that every image's range lies after the directory, inside
 * the file and apart from the others. Only then does it give each image its own slice.
 * write_packed_row and read_packed_rows share one bit layout.
 */
#include "resources/icon_file.h"

#include <algorithm>
#include <string>

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace resources {
namespace {

constexpr std::size_t kDirectoryHeaderSize = 6;
constexpr std::size_t kDirectoryEntrySize = 16;
constexpr std::uint32_t kBitmapHeaderSize = 40;
constexpr std::uint16_t kIconResourceType = 1;
// The largest side in pixels. A directory byte stores it as 0.
constexpr int kMaxSide = 256;

bool supported_depth(int bits_per_pixel) {
  return bits_per_pixel == 1 || bits_per_pixel == 4 || bits_per_pixel == 8;
}

std::size_t colour_row_bytes(int width, int bits_per_pixel) {
  // Rows pad to 32 bits: 16 pixels at 4 bits are 64 bits, (64 + 31) / 32 * 4 = 8 bytes, and 5
  // pixels at 1 bit still take 4.
  return ((static_cast<std::size_t>(width) * bits_per_pixel + 31) / 32) * 4;
}

std::size_t mask_row_bytes(int width) {
  return ((static_cast<std::size_t>(width) + 31) / 32) * 4;
}

std::size_t palette_entries(int bits_per_pixel) {
  // The full table for a depth: 2, 16 or 256 entries for the accepted depths.
  return std::size_t{1} << bits_per_pixel;
}

using base::ByteWriter;

using base::ByteReader;

// Every read is checked: one that would pass the end of the part being read says which part
// was cut short.
ByteReader reader_of(std::span<const std::uint8_t> bytes, const std::string& what) {
  // The lambda ignores the reader's arguments and throws with the part name it holds by value.
  return ByteReader(bytes, [what](std::size_t, const std::string&, const std::string&) {
    throw MalformedIconFile(what + " is truncated");
  });
}

std::string image_name(std::size_t index) {
  return "icon image " + std::to_string(index + 1);
}

void check_writable(const IconImage& image, std::size_t index) {
  const auto name = image_name(index);
  auto fail = [&](const std::string& why) { throw InvalidIconImage(name + ": " + why); };
  // The checks run in order and the first failure throws, so each message names one problem.
  if (image.width < 1 || image.width > kMaxSide || image.height < 1 || image.height > kMaxSide)
    fail("size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
         " is outside 1 to 256 pixels");
  if (!supported_depth(image.bits_per_pixel))
    fail(std::to_string(image.bits_per_pixel) + " bits per pixel is not 1, 4 or 8");
  if (image.palette.empty()) fail("the palette is empty");
  // A palette shorter than the depth allows is accepted; write_image pads the table with black.
  if (image.palette.size() > palette_entries(image.bits_per_pixel))
    fail(std::to_string(image.palette.size()) + " colours do not fit in " +
         std::to_string(image.bits_per_pixel) + " bits per pixel");
  const auto pixels = static_cast<std::size_t>(image.width) * image.height;
  if (image.indices.size() != pixels)
    fail(std::to_string(image.indices.size()) + " indices for " + std::to_string(pixels) +
         " pixels");
  if (image.mask.size() != pixels)
    fail(std::to_string(image.mask.size()) + " mask entries for " + std::to_string(pixels) +
         " pixels");
  // The palette holds at most 2^depth colours, so this check also keeps every index within its
  // bits, which write_packed_row relies on to not spill into the next pixel.
  if (std::any_of(image.indices.begin(), image.indices.end(),
                  [&](std::uint8_t i) { return i >= image.palette.size(); }))
    fail("an index lies outside the palette of " + std::to_string(image.palette.size()));
  if (std::any_of(image.mask.begin(), image.mask.end(), [](std::uint8_t m) { return m > 1; }))
    fail("mask entries must be 0 or 1");
}

// Packs one row of values of `bits` bits each, most significant first, padded to 4 bytes.
void write_packed_row(ByteWriter& out, const std::uint8_t* values, int count, int bits) {
  const std::size_t row_bytes = ((static_cast<std::size_t>(count) * bits + 31) / 32) * 4;
  // The row starts zeroed, so OR-ing the values in leaves the padding at zero.
  std::vector<std::uint8_t> row(row_bytes, 0);
  for (int x = 0; x < count; ++x) {
    const std::size_t bit = static_cast<std::size_t>(x) * bits;
    // Values fill each byte from the high bits down. At 4 bits, pixel 3 starts at bit 12 and lands
    // in byte 1 with shift 8 - 4 - 4 = 0, the low nibble; at 1 bit, pixel 0 gets shift 7, the top
    // bit.
    const int shift = 8 - bits - static_cast<int>(bit % 8);
    row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (values[x] << shift));
  }
  out.bytes(row);
}

void write_image(ByteWriter& out, const IconImage& image) {
  const auto colour_bytes = colour_row_bytes(image.width, image.bits_per_pixel) * image.height;
  const auto mask_bytes = mask_row_bytes(image.width) * image.height;
  out.u32(kBitmapHeaderSize);
  out.u32(static_cast<std::uint32_t>(image.width));
  out.u32(static_cast<std::uint32_t>(image.height * 2));  // colour rows and mask rows
  out.u16(1);                                             // planes
  out.u16(static_cast<std::uint16_t>(image.bits_per_pixel));
  out.u32(0);  // no compression
  // This size counts only the colour and mask bits, not the header or the table.
  out.u32(static_cast<std::uint32_t>(colour_bytes + mask_bytes));
  out.zeros(16);  // resolution, colours used (0: the full table), colours important
  // Always the full 2^depth entries, as icon_image_byte_count assumes, with missing colours
  // written as black.
  for (std::size_t i = 0; i < palette_entries(image.bits_per_pixel); ++i) {
    const auto c = i < image.palette.size() ? image.palette[i] : IconColour{};
    out.u8(c.blue);
    out.u8(c.green);
    out.u8(c.red);
    out.u8(0);
  }
  // Rows go bottom-up, the last row of `indices` first; all mask rows follow the colour rows in
  // the same order.
  for (int y = image.height - 1; y >= 0; --y)
    write_packed_row(out, &image.indices[static_cast<std::size_t>(y) * image.width], image.width,
                     image.bits_per_pixel);
  for (int y = image.height - 1; y >= 0; --y)
    write_packed_row(out, &image.mask[static_cast<std::size_t>(y) * image.width], image.width, 1);
}

struct DirectoryEntry {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  std::size_t offset = 0;
  std::size_t size = 0;
};

std::vector<DirectoryEntry> read_directory(std::span<const std::uint8_t> file) {
  auto in = reader_of(file, "the icon directory");
  // Reserved 0, type 1, then a 16-bit count. A directory cut short throws through the reader.
  if (in.u16() != 0) throw MalformedIconFile("not an icon file: reserved field is not zero");
  if (in.u16() != kIconResourceType) throw MalformedIconFile("not an icon file: type is not 1");
  const std::size_t count = in.u16();
  if (count == 0) throw MalformedIconFile("the icon file holds no image");
  std::vector<DirectoryEntry> entries(count);
  for (auto& e : entries) {
    e.width = in.u8();
    e.height = in.u8();
    if (e.width == 0) e.width = kMaxSide;  // a byte holds 1 to 255; 0 stands for 256
    if (e.height == 0) e.height = kMaxSide;
    in.bytes(2);  // colour count and reserved: the bitmap header says the same, and better
    in.u16();     // planes
    // A depth of 0 is kept as read; read_image then takes the bitmap's own depth without
    // comparing.
    e.bits_per_pixel = in.u16();
    e.size = in.u32();
    e.offset = in.u32();
  }
  return entries;
}

void check_layout(const std::vector<DirectoryEntry>& entries, std::size_t file_size) {
  // Image data may not start inside the header or the entries.
  const std::size_t directory_end = kDirectoryHeaderSize + entries.size() * kDirectoryEntrySize;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    // Written so that no sum can wrap. An offset equal to the file size passes only with size 0.
    if (e.offset < directory_end || e.offset > file_size || e.size > file_size - e.offset)
      throw MalformedIconFile(image_name(i) + " lies outside the file");
    spans.emplace_back(e.offset, e.offset + e.size);
  }
  // After sorting by start, any overlap shows between neighbours: [22, 318) and [300, 400) fail
  // since 300 < 318, while touching ranges pass.
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i)
    if (spans[i].first < spans[i - 1].second)
      throw MalformedIconFile("two icon images overlap in the file");
}

// Uses the same row size and shifts as write_packed_row. The first stored row fills the last row
// of the result.
std::vector<std::uint8_t> read_packed_rows(ByteReader& in, int width, int height, int bits) {
  const std::size_t row_bytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  std::vector<std::uint8_t> values(static_cast<std::size_t>(width) * height);
  // Keeps one value's bits: 0x0F at 4 bits, 0x01 for the mask.
  const auto value_mask = static_cast<std::uint8_t>((1 << bits) - 1);
  for (int y = height - 1; y >= 0; --y) {
    const auto row = in.bytes(row_bytes);
    for (int x = 0; x < width; ++x) {
      const std::size_t bit = static_cast<std::size_t>(x) * bits;
      const int shift = 8 - bits - static_cast<int>(bit % 8);
      values[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>((row[bit / 8] >> shift) & value_mask);
    }
  }
  return values;
}

IconImage read_image(std::span<const std::uint8_t> bytes, const DirectoryEntry& entry,
                     std::size_t index) {
  const auto name = image_name(index);
  auto fail = [&](const std::string& why) { throw MalformedIconFile(name + ": " + why); };
  auto in = reader_of(bytes, name);
  // Checked before the header read, so such an image gets this message rather than the header-size
  // one.
  if (bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 'P') fail("PNG images are not read");
  if (in.u32() != kBitmapHeaderSize) fail("bitmap header is not 40 bytes");
  IconImage image;
  image.width = in.i32();
  const auto doubled_height = in.i32();
  // The stored height covers colour and mask rows, so it must be even and 2 to 512; 32 means 16
  // pixels.
  if (image.width < 1 || image.width > kMaxSide || doubled_height < 2 ||
      doubled_height > 2 * kMaxSide || doubled_height % 2 != 0)
    fail("bitmap size is out of range");
  image.height = doubled_height / 2;
  // The directory's 0 was already turned into 256, so a 256-pixel image compares equal.
  if (image.width != entry.width || image.height != entry.height)
    fail("bitmap size disagrees with the directory");
  if (in.u16() != 1) fail("bitmap planes is not 1");
  image.bits_per_pixel = in.u16();
  if (!supported_depth(image.bits_per_pixel)) fail("only 1, 4 and 8 bits per pixel are read");
  if (entry.bits_per_pixel != 0 && entry.bits_per_pixel != image.bits_per_pixel)
    fail("bit depth disagrees with the directory");
  if (in.u32() != 0) fail("compressed bitmaps are not read");
  in.bytes(12);  // image size and resolution: derived, not trusted
  std::size_t colours = in.u32();
  in.bytes(4);  // colours important
  // A count of 0, or one beyond the depth's table, reads the full table. A smaller count reads
  // only that many entries, and the colour bits follow them.
  if (colours == 0 || colours > palette_entries(image.bits_per_pixel))
    colours = palette_entries(image.bits_per_pixel);
  for (std::size_t i = 0; i < colours; ++i) {
    const auto q = in.bytes(4);
    // Stored blue, green, red, then an unused byte.
    image.palette.push_back({q[2], q[1], q[0]});
  }
  image.indices = read_packed_rows(in, image.width, image.height, image.bits_per_pixel);
  image.mask = read_packed_rows(in, image.width, image.height, 1);
  // Checked after reading, because a short palette leaves index values that fit the bits but name
  // no colour.
  if (std::any_of(image.indices.begin(), image.indices.end(),
                  [&](std::uint8_t i) { return i >= image.palette.size(); }))
    fail("a pixel names a colour outside the palette");
  return image;
}

}  // namespace

// For 16x16 at 4 bits: 40 + 16 * 4 + (8 + 4) * 16 = 296 bytes. write_image emits exactly this
// many, which keeps the directory offsets true.
std::size_t icon_image_byte_count(int width, int height, int bits_per_pixel) {
  return kBitmapHeaderSize + palette_entries(bits_per_pixel) * 4 +
         (colour_row_bytes(width, bits_per_pixel) + mask_row_bytes(width)) * height;
}

std::vector<std::uint8_t> encode_icon(const std::vector<IconImage>& images) {
  if (images.empty()) throw InvalidIconImage("an icon file needs at least one image");
  // The count is stored in 16 bits.
  if (images.size() > 0xFFFF) throw InvalidIconImage("an icon file holds at most 65535 images");
  for (std::size_t i = 0; i < images.size(); ++i)
    check_writable(images[i], i);

  ByteWriter out;
  out.u16(0);
  out.u16(kIconResourceType);
  out.u16(static_cast<std::uint16_t>(images.size()));
  // Images follow the directory back to back in the given order, so the first starts at 6 + 16 =
  // 22 for one image.
  auto offset = kDirectoryHeaderSize + images.size() * kDirectoryEntrySize;
  for (const auto& image : images) {
    const auto size = icon_image_byte_count(image.width, image.height, image.bits_per_pixel);
    out.u8(static_cast<std::uint8_t>(image.width % kMaxSide));  // 0 stands for 256
    out.u8(static_cast<std::uint8_t>(image.height % kMaxSide));
    const auto colours = palette_entries(image.bits_per_pixel);
    // 2 or 16 for the smaller depths, and 0 for the 256 colours of 8 bits, which a byte cannot
    // hold.
    out.u8(static_cast<std::uint8_t>(colours >= 256 ? 0 : colours));
    out.u8(0);
    out.u16(1);
    out.u16(static_cast<std::uint16_t>(image.bits_per_pixel));
    out.u32(static_cast<std::uint32_t>(size));
    out.u32(static_cast<std::uint32_t>(offset));
    offset += size;
  }
  for (const auto& image : images)
    write_image(out, image);
  return out.take();
}

std::vector<IconImage> decode_icon(std::span<const std::uint8_t> file) {
  const auto entries = read_directory(file);
  // The layout is proven before any subspan, so every slice lies inside the file.
  check_layout(entries, file.size());
  std::vector<IconImage> images;
  for (std::size_t i = 0; i < entries.size(); ++i)
    images.push_back(read_image(file.subspan(entries[i].offset, entries[i].size), entries[i], i));
  return images;
}

}  // namespace resources
