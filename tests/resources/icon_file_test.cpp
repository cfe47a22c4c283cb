/*
 * Tests the icon writer and reader: the byte layout of directory, entry and bitmap header, how
 * colour and mask rows are packed, round trips, and what each side refuses. patterned() supplies
 * varied images, and two_image_file() a fixed two-image file whose fields the damage tests patch
 * at known offsets with the little-endian helpers. The reader faces every truncation, targeted
 * field damage, tolerated writer variations and seeded random damage, where anything but
 * MalformedIconFile or a consistent image set fails.
 */
#include "resources/icon_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace {

using resources::decode_icon;
using resources::encode_icon;
using resources::IconColour;
using resources::IconImage;
using resources::InvalidIconImage;
using resources::MalformedIconFile;
using Bytes = std::vector<std::uint8_t>;

// An image whose every pixel, palette entry and mask bit differ from their neighbours, so
// any slip in row order, bit packing or padding shows after a round trip.
IconImage patterned(int width, int height, int bits_per_pixel) {
  // Indices and mask are filled row-major, top row first, one entry per pixel.
  IconImage image{width, height, bits_per_pixel, {}, {}, {}};
  // A full palette for the depth, 16 entries at 4 bits or 256 at 8, so every index below is in
  // range.
  const int colours = 1 << bits_per_pixel;
  for (int i = 0; i < colours; ++i)
    image.palette.push_back({static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 3 + 1)});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.indices.push_back(static_cast<std::uint8_t>((x * 5 + y * 3) % colours));
      // Mask entries are 0 or 1, the only values the encoder accepts.
      image.mask.push_back(static_cast<std::uint8_t>((x * x + y) % 3 == 0));
    }
  }
  return image;
}

// Little-endian read; the top byte is widened first because a uint8 promotes to int, and shifting
// 0x80 or more left by 24 would overflow it.
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16_at(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put_u16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

TEST(IconFile, ImagesTakeTheBytesTheFormatPrescribes) {
  struct Case {
    int size, bits;
    std::uint8_t colour_count;
    std::size_t bytes;
  };
  // Sizes are the 40-byte header, 4 bytes per palette entry, then colour rows and 1-bit mask rows
  // each padded to 4 bytes: 16x16 at 4 bits is 40 + 64 + 16 * 8 + 16 * 4 = 296. The colour count
  // byte is 0 at 8 bits, since 256 does not fit in it.
  for (const auto& c :
       {Case{16, 4, 16, 296}, Case{16, 8, 0, 1384}, Case{32, 4, 16, 744}, Case{32, 8, 0, 2216}}) {
    SCOPED_TRACE(std::to_string(c.size) + "x" + std::to_string(c.size) + " at " +
                 std::to_string(c.bits) + " bits");
    const auto file = encode_icon({patterned(c.size, c.size, c.bits)});
    EXPECT_EQ(resources::icon_image_byte_count(c.size, c.size, c.bits), c.bytes);
    // A six-byte directory plus one 16-byte entry, so the image starts at offset 22.
    ASSERT_EQ(file.size(), 6 + 16 + c.bytes);
    // Directory: reserved, type 1, one image; entry: size, colour count, planes, depth.
    EXPECT_EQ(u16_at(file, 0), 0);
    EXPECT_EQ(u16_at(file, 2), 1);
    EXPECT_EQ(u16_at(file, 4), 1);
    EXPECT_EQ(file[6], c.size);
    EXPECT_EQ(file[7], c.size);
    EXPECT_EQ(file[8], c.colour_count);
    EXPECT_EQ(u16_at(file, 10), 1);
    EXPECT_EQ(u16_at(file, 12), c.bits);
    EXPECT_EQ(u32_at(file, 14), c.bytes);
    EXPECT_EQ(u32_at(file, 18), 22u);
    // Bitmap header: 40 bytes, height doubled, one plane, no compression.
    EXPECT_EQ(u32_at(file, 22), 40u);
    EXPECT_EQ(u32_at(file, 26), static_cast<std::uint32_t>(c.size));
    EXPECT_EQ(u32_at(file, 30), static_cast<std::uint32_t>(2 * c.size));
    EXPECT_EQ(u16_at(file, 34), 1);
    EXPECT_EQ(u16_at(file, 36), c.bits);
    EXPECT_EQ(u32_at(file, 38), 0u);
  }
}

TEST(IconFile, StoresRowsBottomUpPackedFromTheHighBitAndPaddedToFourBytes) {
  // Five palette entries at 4 bits leave eleven unused; indices give a top row {1, 2} and bottom
  // row {3, 4}.
  IconImage image{
      2,           2, 4, {{0, 0, 0}, {10, 20, 30}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {1, 2, 3, 4},
      {0, 1, 1, 0}};
  const auto file = encode_icon({image});
  // Pixels begin after 22 directory bytes, the 40-byte header and 16 four-byte palette entries;
  // the palette itself starts at 62.
  const std::size_t bits = 22 + 40 + 16 * 4;
  // Palette entries as blue, green, red, zero; unused entries black.
  EXPECT_EQ(Bytes(file.begin() + 62 + 4, file.begin() + 62 + 8), (Bytes{30, 20, 10, 0}));
  EXPECT_EQ(Bytes(file.begin() + 62 + 20, file.begin() + 62 + 24), (Bytes{0, 0, 0, 0}));
  // Two 4-bit pixels fill one byte, first in the high nibble, so the bottom row is 0x34 plus three
  // pad bytes; the bottom mask row {1, 0} gives 0x80 and the top row {0, 1} gives 0x40.
  EXPECT_EQ(Bytes(file.begin() + bits, file.end()),
            (Bytes{0x34, 0, 0, 0, 0x12, 0, 0, 0,     // colour rows: bottom, then top
                   0x80, 0, 0, 0, 0x40, 0, 0, 0}));  // mask rows: bottom, then top
}

TEST(IconFile, RoundTripKeepsEveryImageInOrder) {
  std::vector<IconImage> images = {
      patterned(16, 16, 4), patterned(16, 16, 8), patterned(32, 32, 4), patterned(32, 32, 8),
      patterned(1, 1, 1),   patterned(5, 3, 4),   patterned(33, 7, 8),  patterned(256, 256, 8)};
  // Besides both usual sizes at both depths, this covers 1 bit, widths needing row padding and the
  // largest 256x256 size.
  EXPECT_EQ(decode_icon(encode_icon(images)), images);
}

TEST(IconFile, ShortPaletteComesBackPaddedWithBlack) {
  // Two colours at 8 bits come back as 256 entries, the rest black.
  IconImage image{3, 2, 8, {{200, 100, 50}, {1, 2, 3}}, {0, 1, 0, 1, 1, 0}, {0, 0, 0, 1, 0, 0}};
  const auto decoded = decode_icon(encode_icon({image}));
  ASSERT_EQ(decoded.size(), 1u);
  ASSERT_EQ(decoded[0].palette.size(), 256u);
  EXPECT_EQ(decoded[0].palette[1], (IconColour{1, 2, 3}));
  EXPECT_EQ(decoded[0].palette[2], (IconColour{0, 0, 0}));
  EXPECT_EQ(decoded[0].indices, image.indices);
  EXPECT_EQ(decoded[0].mask, image.mask);
}

TEST(IconFile, EncoderRejectsWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    std::function<void(IconImage&)> spoil;
  };
  // Each spoiled 8x8 image follows a valid one, so a throw needs the encoder to check beyond the
  // first image.
  const std::vector<Case> cases = {
      {"zero width", [](IconImage& i) { i.width = 0; }},
      {"width over 256", [](IconImage& i) { i = patterned(257, 1, 4); }},
      {"height over 256", [](IconImage& i) { i = patterned(1, 300, 4); }},
      {"true colour", [](IconImage& i) { i.bits_per_pixel = 24; }},
      {"two bits", [](IconImage& i) { i.bits_per_pixel = 2; }},
      {"empty palette", [](IconImage& i) { i.palette.clear(); }},
      {"17 colours at 4 bits", [](IconImage& i) { i.palette.resize(17); }},
      {"index outside a short palette", [](IconImage& i) { i.palette.resize(4); }},
      {"too few indices", [](IconImage& i) { i.indices.pop_back(); }},
      {"too many mask entries", [](IconImage& i) { i.mask.push_back(0); }},
      {"mask entry not a bit", [](IconImage& i) { i.mask[3] = 2; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = patterned(8, 8, 4);
    c.spoil(image);
    EXPECT_THROW(encode_icon({patterned(16, 16, 8), image}), InvalidIconImage);
  }
  EXPECT_THROW(encode_icon({}), InvalidIconImage);
  try {
    auto image = patterned(8, 8, 4);
    image.palette.resize(17);
    encode_icon({image});
  } catch (const InvalidIconImage& e) {
    // Images are numbered from one in the message.
    EXPECT_STREQ(e.what(), "icon image 1: 17 colours do not fit in 4 bits per pixel");
  }
}

// Two images: the first 16x16 at 4 bits at offset 38, the second 8x8 at 8 bits after it.
Bytes two_image_file() {
  // The directory is 6 + 2 * 16 = 38 bytes, so the second image starts at 38 + 296 = 334.
  return encode_icon({patterned(16, 16, 4), patterned(8, 8, 8)});
}
// Within an entry, depth is at +6, byte size at +8, offset at +12; in a bitmap header, width +4,
// height +8, planes +12, depth +14, compression +16, colours used +32.
constexpr std::size_t kFirstEntry = 6, kSecondEntry = 22, kFirstImage = 38;

TEST(IconFile, DecoderRejectsEveryTruncation) {
  const auto file = two_image_file();
  for (std::size_t length = 0; length < file.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_THROW(decode_icon(std::span(file.data(), length)), MalformedIconFile);
  }
}

TEST(IconFile, DecoderRejectsGarbledFiles) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
  };
  // Read from an intact file so the last case can keep just the second image's 40-byte header.
  const auto second_offset = u32_at(two_image_file(), kSecondEntry + 12);
  // Offset 10 falls inside the 38-byte directory; 0xFFFFFFF0 as a signed width is -16; two colours
  // used leaves indices up to 15 outside the palette.
  const std::vector<Case> cases = {
      {"reserved field set", [](Bytes& f) { put_u16(f, 0, 1); }},
      {"a cursor, not an icon", [](Bytes& f) { put_u16(f, 2, 2); }},
      {"no images", [](Bytes& f) { put_u16(f, 4, 0); }},
      {"more entries than the file holds", [](Bytes& f) { put_u16(f, 4, 200); }},
      {"image inside the directory", [](Bytes& f) { put_u32(f, kFirstEntry + 12, 10); }},
      {"image past the end", [](Bytes& f) { put_u32(f, kFirstEntry + 12, 0xFFFFFFF0u); }},
      {"size past the end", [](Bytes& f) { put_u32(f, kSecondEntry + 8, 0xFFFFFFFFu); }},
      {"two entries naming the same bytes",
       [](Bytes& f) {
         // Identical images, so copying the first entry over the second leaves only the shared
         // offset and size as a flaw.
         f = encode_icon({patterned(16, 16, 4), patterned(16, 16, 4)});
         std::copy_n(f.begin() + kFirstEntry, 16, f.begin() + kSecondEntry);
       }},
      {"images overlapping by a byte",
       [](Bytes& f) { put_u32(f, kFirstEntry + 8, u32_at(f, kFirstEntry + 8) + 1); }},
      {"entry size too small for its bitmap", [](Bytes& f) { put_u32(f, kFirstEntry + 8, 100); }},
      {"width disagrees", [](Bytes& f) { f[kFirstEntry] = 15; }},
      {"entry depth disagrees", [](Bytes& f) { put_u16(f, kFirstEntry + 6, 8); }},
      {"old 12-byte header", [](Bytes& f) { put_u32(f, kFirstImage, 12); }},
      {"height not doubled", [](Bytes& f) { put_u32(f, kFirstImage + 8, 16); }},
      {"odd doubled height", [](Bytes& f) { put_u32(f, kFirstImage + 8, 33); }},
      {"negative width", [](Bytes& f) { put_u32(f, kFirstImage + 4, 0xFFFFFFF0u); }},
      {"no planes", [](Bytes& f) { put_u16(f, kFirstImage + 12, 0); }},
      {"true colour", [](Bytes& f) { put_u16(f, kFirstImage + 14, 24); }},
      {"compressed", [](Bytes& f) { put_u32(f, kFirstImage + 16, 1); }},
      {"PNG image", [](Bytes& f) { std::memcpy(&f[kFirstImage], "\x89PNG\r\n\x1a\n", 8); }},
      {"pixel outside a palette cut short by colours used",
       [](Bytes& f) { put_u32(f, kFirstImage + 32, 2); }},
      {"second image cut off by the file end", [=](Bytes& f) { f.resize(second_offset + 40); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = two_image_file();
    // The intact file must decode, so each throw comes from its own damage.
    ASSERT_NO_THROW(decode_icon(file));
    c.spoil(file);
    EXPECT_THROW(decode_icon(file), MalformedIconFile);
  }
}

TEST(IconFile, DecoderAcceptsWhatOtherWritersDoDifferently) {
  const auto original = two_image_file();
  const auto second = u32_at(original, kSecondEntry + 12);
  // A gap of 16 bytes between the images, the first entry claiming 8 of them, and its depth
  // left to the bitmap header.
  Bytes file(original.begin(), original.begin() + second);
  // The second offset then moves by 16, the first size grows by 8 into the gap without reaching
  // the second image, and a zero depth leaves the header to supply it.
  file.insert(file.end(), 16, 0xEE);
  file.insert(file.end(), original.begin() + second, original.end());
  put_u32(file, kSecondEntry + 12, second + 16);
  put_u32(file, kFirstEntry + 8, u32_at(file, kFirstEntry + 8) + 8);
  put_u16(file, kFirstEntry + 6, 0);
  EXPECT_EQ(decode_icon(file), decode_icon(original));
}

// Random damage must end in a clean rejection or a valid image set, never anything else.
TEST(IconFile, DecoderSurvivesRandomDamage) {
  const auto original = two_image_file();
  // A fixed seed gives every run the same 3000 damaged files.
  std::mt19937 random(20261213);
  for (int round = 0; round < 3000; ++round) {
    auto file = original;
    const int hits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < hits; ++i) {
      // Most damage goes to the headers, where a reader is easiest to mislead.
      const std::size_t at = random() % 2 ? random() % 110 : random() % file.size();
      file[at] = static_cast<std::uint8_t>(random());
    }
    // One round in five also cuts the file to a shorter length, possibly empty.
    if (random() % 5 == 0) file.resize(random() % file.size());
    try {
      for (const auto& image : decode_icon(file)) {
        // Whatever still decodes must have one index and mask entry per pixel, each index inside
        // its palette.
        ASSERT_EQ(image.indices.size(), static_cast<std::size_t>(image.width) * image.height);
        ASSERT_EQ(image.mask.size(), image.indices.size());
        for (auto index : image.indices)
          ASSERT_LT(index, image.palette.size());
      }
    } catch (const MalformedIconFile&) {
    }
  }
}

}  // namespace
