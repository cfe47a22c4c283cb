/*
 * Checks the committed icon files against what they must hold. It checks the application icon's
 * four images with their sizes, colour depths and stored byte counts, and the web player icon's
 * single image. It also checks that both files are byte for byte what `encode_icon` makes from the
 * drawings. Finally, it checks that loading the application icon turns each image's mask into the
 * pixbuf's alpha channel while keeping the palette colours of the opaque pixels.
 */
#include <gtest/gtest.h>

#include "resources/icon_file.h"
#include "resources/resources.h"
#include "resources/tools/application_icon.h"
#include "resources/tools/web_player_icon.h"

namespace {

// Little-endian read; the top byte is widened before its 24-bit shift so it never lands in the
// sign bit of an int.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST(Icons, ApplicationIconHoldsFourImagesSmallBeforeLargeFewColoursFirst) {
  const auto file = resources::bytes("icons/sorvanti.ico");
  const auto images = resources::decode_icon(file);
  struct Expected {
    int size, bits;
    std::uint32_t bytes;
  };
  // The order checked is 16 pixels at 4 and then 8 bits, followed by 32 pixels at 4 and then 8
  // bits.
  const std::vector<Expected> expected = {{16, 4, 296}, {16, 8, 1384}, {32, 4, 744}, {32, 8, 2216}};
  ASSERT_EQ(images.size(), expected.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(images[i].width, expected[i].size);
    EXPECT_EQ(images[i].height, expected[i].size);
    EXPECT_EQ(images[i].bits_per_pixel, expected[i].bits);
    // Directory entry i starts at 6 + 16 * i, and its byte count is the 32-bit field 8 bytes into
    // the entry.
    EXPECT_EQ(u32_at(file, 6 + 16 * i + 8), expected[i].bytes);  // the entry's byte count
  }
  // 70 bytes of header and directory plus 4640 bytes of images give 4710 bytes, so nothing lies
  // between or after the images.
  EXPECT_EQ(file.size(), 6 + 4 * 16 + 296 + 1384 + 744 + 2216u);
}

TEST(Icons, WebPlayerIconIsOne256ColourImageOf32Pixels) {
  const auto file = resources::bytes("icons/web_player.ico");
  const auto images = resources::decode_icon(file);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].width, 32);
  EXPECT_EQ(images[0].bits_per_pixel, 8);
  // 6 + 16 + 2216 = 2238, the same image size as the application icon's 32-pixel 256-colour image.
  EXPECT_EQ(file.size(), 6 + 16 + 2216u);
}

TEST(Icons, CommittedFilesAreWhatTheDrawingsEncodeTo) {
  EXPECT_EQ(resources::bytes("icons/sorvanti.ico"),
            resources::encode_icon(resources::art::application_icon_images()))
      << "run sorvanti_make_icons resources/icons after changing a drawing";
  EXPECT_EQ(resources::bytes("icons/web_player.ico"),
            resources::encode_icon(resources::art::web_player_icon_images()));
}

TEST(Icons, LoadedImagesCarryTheMaskAsAlpha) {
  const auto pixbufs = resources::load_icon_images("icons/sorvanti.ico");
  const auto images = resources::decode_icon(resources::bytes("icons/sorvanti.ico"));
  ASSERT_EQ(pixbufs.size(), 4u);
  for (std::size_t i = 0; i < pixbufs.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& p = pixbufs[i];
    const auto& image = images[i];
    ASSERT_TRUE(p->get_has_alpha());
    ASSERT_EQ(p->get_width(), image.width);
    ASSERT_EQ(p->get_height(), image.height);
    int transparent = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        // k walks the palette indices and the mask row by row, in the same order as the pixbuf's
        // rows.
        const auto k = static_cast<std::size_t>(y) * image.width + x;
        // Pixels are 4 bytes each (RGB then alpha), and rows are `get_rowstride()` bytes apart,
        // which may be more than width * 4.
        const guint8* px = p->get_pixels() + y * p->get_rowstride() + x * 4;
        const auto& colour = image.palette[image.indices[k]];
        // A set mask bit must become alpha 0 and a clear one alpha 255; the colour is compared
        // only where the pixel is opaque.
        EXPECT_EQ(px[3], image.mask[k] ? 0 : 255);
        if (!image.mask[k]) {
          EXPECT_EQ((resources::IconColour{px[0], px[1], px[2]}), colour);
        }
        transparent += image.mask[k];
      }
    }
    // A page on a transparent ground: both kinds of pixel are there.
    EXPECT_GT(transparent, image.width * image.height / 8);
    // For a 32-pixel image the transparent count must lie strictly between 128 and 512.
    EXPECT_LT(transparent, image.width * image.height / 2);
  }
}

}  // namespace
