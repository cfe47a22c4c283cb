/*
 * Checks the bundled pictures: JPEG start and end markers, GIF signatures, frame counts and
 * decoded sizes. It also checks that the animated logo loads as its first frame, that paths may
 * carry the bundle prefix, and that missing or undecodable resources throw `ResourceError` naming
 * the path or saying they cannot be decoded. `gif_layout` walks a GIF's blocks to find each
 * frame's byte range, `single_frame` cuts one frame into a still GIF, `decode` runs it through a
 * `PixbufLoader`, and `same_pixels` compares the result with the loaded picture row by row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include <gdkmm/pixbufloader.h>

#include "resources/resources.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The block layout of a GIF file: where each image (with its graphic control, if any)
// starts and ends, and whether anything but images follows the header.
struct GifLayout {
  std::size_t header_end = 0;  // after the logical screen and its global colour table
  // Each pair is the half-open byte range of one frame, including a graphic control extension that
  // comes before its image descriptor.
  std::vector<std::pair<std::size_t, std::size_t>> frames;
  bool has_extensions = false;
};

// Each sub-block starts with its length byte, and a zero length ends the chain; the result is the
// offset just past that zero. `at()` throws if the chain runs off the end.
std::size_t skip_sub_blocks(const Bytes& gif, std::size_t at) {
  while (gif.at(at) != 0)
    at += gif.at(at) + 1;
  return at + 1;
}

GifLayout gif_layout(const Bytes& gif) {
  GifLayout layout;
  // 13 bytes are the 6-byte signature and the 7-byte logical screen descriptor. When bit 7 of byte
  // 10 is set, a global table of 3 * 2^(n+1) bytes follows, where n is the low three bits: n = 7
  // gives 3 << 8 = 768.
  std::size_t at = 13;
  if (gif.at(10) & 0x80) at += 3u << ((gif[10] & 7) + 1);
  layout.header_end = at;
  std::size_t frame_start = at;
  for (;;) {
    const auto block = gif.at(at);
    if (block == 0x3B) return layout;  // trailer
    if (block == 0x21) {
      layout.has_extensions = true;
      // An extension other than graphic control (0xF9) is left out of the next frame's range. A
      // graphic control extension stays at the start of the frame it governs.
      if (gif.at(at + 1) != 0xF9) frame_start = skip_sub_blocks(gif, at + 2);
      at = skip_sub_blocks(gif, at + 2);
    } else if (block == 0x2C) {
      // The image descriptor is 10 bytes, and its byte 9 carries the local colour table flag and
      // size in the same form as the global one.
      std::size_t data = at + 10;
      if (gif.at(at + 9) & 0x80) data += 3u << ((gif[at + 9] & 7) + 1);
      // One byte holds the LZW minimum code size, and the compressed data follows as sub-blocks.
      at = skip_sub_blocks(gif, data + 1);  // after the LZW code size
      layout.frames.emplace_back(frame_start, at);
      frame_start = at;
    } else {
      // Any other block byte stops the walk rather than misreading the rest of the file.
      throw std::runtime_error("unexpected GIF block " + std::to_string(block));
    }
  }
}

// A still GIF of one frame cut out of an animation: header, that frame, trailer.
Bytes single_frame(const Bytes& gif, const GifLayout& layout, std::size_t frame) {
  // The header keeps the logical screen and global colour table, so the cut frame decodes with its
  // own colours, and the 0x3B trailer makes it a complete file.
  Bytes still(gif.begin(), gif.begin() + layout.header_end);
  still.insert(still.end(), gif.begin() + layout.frames[frame].first,
               gif.begin() + layout.frames[frame].second);
  still.push_back(0x3B);
  return still;
}

Glib::RefPtr<Gdk::Pixbuf> decode(const Bytes& data) {
  auto loader = Gdk::PixbufLoader::create();
  loader->write(data.data(), data.size());
  loader->close();
  return loader->get_pixbuf();
}

bool same_pixels(const Glib::RefPtr<Gdk::Pixbuf>& a, const Glib::RefPtr<Gdk::Pixbuf>& b) {
  if (a->get_width() != b->get_width() || a->get_height() != b->get_height() ||
      a->get_n_channels() != b->get_n_channels())
    return false;
  // Only `width * channels` bytes per row are compared, because rowstride padding past the pixels
  // may differ.
  const auto row = static_cast<std::size_t>(a->get_width() * a->get_n_channels());
  for (int y = 0; y < a->get_height(); ++y)
    if (std::memcmp(a->get_pixels() + y * a->get_rowstride(),
                    b->get_pixels() + y * b->get_rowstride(), row) != 0)
      return false;
  return true;
}

struct Picture {
  std::string name;
  std::string magic;  // "JPEG", "GIF87a" or "GIF89a"
  int width, height, frames;
};

// Sizes are the decoded pixel dimensions; frames are counted by `gif_layout` and are 1 for every
// JPEG.
const std::vector<Picture> kPictures = {
    {"Image1.jpg", "JPEG", 1524, 570, 1},  {"Image2.gif", "GIF89a", 251, 188, 1},
    {"Image3.jpg", "JPEG", 105, 105, 1},   {"Image4.jpg", "JPEG", 80, 80, 1},
    {"Image5.gif", "GIF89a", 246, 223, 8}, {"Image6.jpg", "JPEG", 100, 75, 1},
    {"Image7.gif", "GIF89a", 95, 45, 1},   {"Image8.gif", "GIF89a", 94, 45, 1},
    {"Image9.jpg", "JPEG", 500, 360, 1},   {"Image10.gif", "GIF87a", 88, 85, 1},
    {"Image11.jpg", "JPEG", 400, 223, 1},  {"Image12.jpg", "JPEG", 350, 254, 1},
    {"Image13.jpg", "JPEG", 256, 192, 1},
};

TEST(Pictures, EachHasItsFormatSizeAndFrames) {
  for (const auto& p : kPictures) {
    SCOPED_TRACE(p.name);
    const auto data = resources::bytes("pictures/" + p.name);
    // At least 100 bytes, so the 3-byte and 6-byte head checks and the 2-byte tail check stay
    // within the data.
    ASSERT_GT(data.size(), 100u);
    if (p.magic == "JPEG") {
      // JPEG files start with FF D8 FF and end with the end-of-image marker FF D9.
      EXPECT_EQ(Bytes(data.begin(), data.begin() + 3), (Bytes{0xFF, 0xD8, 0xFF}));
      EXPECT_EQ(Bytes(data.end() - 2, data.end()), (Bytes{0xFF, 0xD9}));
    } else {
      EXPECT_EQ(std::string(data.begin(), data.begin() + 6), p.magic);
      const auto layout = gif_layout(data);
      EXPECT_EQ(static_cast<int>(layout.frames.size()), p.frames);
      // A version 87a file may hold no extension blocks; those came with 89a.
      if (p.magic == "GIF87a") {
        EXPECT_FALSE(layout.has_extensions);
      }
    }
    const auto pixbuf = resources::load_picture("pictures/" + p.name);
    EXPECT_EQ(pixbuf->get_width(), p.width);
    EXPECT_EQ(pixbuf->get_height(), p.height);
  }
}

TEST(Pictures, AnimatedLogoGivesItsFirstFrameAsAStill) {
  const auto gif = resources::bytes("pictures/Image5.gif");
  const auto layout = gif_layout(gif);
  ASSERT_EQ(layout.frames.size(), 8u);
  const auto still = resources::load_picture("pictures/Image5.gif");
  // The loaded still must match frame 0 decoded on its own, and the loop below shows it matches
  // none of the seven others.
  EXPECT_TRUE(same_pixels(still, decode(single_frame(gif, layout, 0))));
  // The frames do differ, so the comparison above can tell them apart.
  for (std::size_t frame = 1; frame < 8; ++frame)
    EXPECT_FALSE(same_pixels(still, decode(single_frame(gif, layout, frame)))) << frame;
}

TEST(Pictures, PathsMayBeFullOrRelativeToTheBundle) {
  // The bundle prefix "/sorvanti/" is optional: both forms give the same bytes.
  EXPECT_EQ(resources::bytes("/sorvanti/pictures/Image7.gif"),
            resources::bytes("pictures/Image7.gif"));
}

TEST(Pictures, MissingOrUndecodableResourcesThrowWithTheirPath) {
  struct Case {
    std::function<void()> call;
    std::string message_part;
  };
  const std::vector<Case> cases = {
      {[] { resources::load_picture("pictures/Image14.jpg"); }, "/sorvanti/pictures/Image14.jpg"},
      {[] { resources::load_picture("identity/version_info.bin"); }, "cannot be decoded"},
      {[] { resources::bytes("/elsewhere/Image1.jpg"); }, "/elsewhere/Image1.jpg"},
      {[] { resources::load_icon_images("icons/none.ico"); }, "/sorvanti/icons/none.ico"},
      {[] { resources::load_icon_images("pictures/Image1.jpg"); }, "cannot be decoded"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Reached only when the call returns normally; an exception of another type escapes the loop
      // and fails the test.
      ADD_FAILURE() << "no error for " << c.message_part;
    } catch (const resources::ResourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
    }
  }
}

}  // namespace
