/*
 * Checks the image list's stored-state reader and writer against each other and against the
 * shipped designs. The two designs' imlIcons bytes must match and decode to six 1×1 black images
 * on a silver mask. A state that is encoded must decode back equal. The writer must throw
 * InvalidStoredState for each state the reader would refuse. The reader must throw
 * forms::RuntimeError on every truncation, on a trailing byte and on single-byte corruptions of
 * known fields.
 */
#include <gtest/gtest.h>

#include "forms/runtime_error.h"
#include "tests/web_player/stored_state.h"
#include "web_player/stored_state/image_list_state.h"
#include "web_player/stored_state/invalid_stored_state.h"
#include "web_player/window/navegador_design.h"

namespace {

using testsupport::stored_state;

using web_player::decode_image_list_state;

TEST(ImageListState, TheDesignsHoldSixBlackPixelsOfTwentyFourSquareOnSilver) {
  // Both designs must store identical bytes. With one pixel row padded to 4 bytes, each image
  // takes 4 + 40 + 4 = 48 bytes, so six of them after the 20-byte header make 308.
  const auto& bytes = stored_state(web_player::navegador_design(), "imlIcons");
  EXPECT_EQ(bytes, stored_state(web_player::navegador1_design(), "imlIcons"));
  // Header, then six images of a length, a 40-byte bitmap header and one padded pixel row.
  EXPECT_EQ(bytes.size(), 20u + 6 * (4 + 40 + 4));
  const auto state = decode_image_list_state(bytes);
  EXPECT_EQ(state.image_width, 24);
  EXPECT_EQ(state.image_height, 24);
  EXPECT_EQ(state.mask_color, (web_player::Rgb{192, 192, 192}));
  ASSERT_EQ(state.images.size(), 6u);
  for (const auto& image : state.images) {
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.pixels, (std::vector<web_player::Rgb>{web_player::Rgb{0, 0, 0}}));
  }
}

TEST(ImageListState, PixelsComeBackWhereTheyWere) {
  web_player::ImageListState state;
  // Six distinct pixels in a 3×2 image, so the round trip fails if the pixels come back in a
  // different row order or with their channels reordered.
  state.images.push_back(
      {3, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}}});
  EXPECT_EQ(decode_image_list_state(web_player::encode_image_list_state(state)), state);
}

// What the reader would refuse, the writer refuses.
TEST(ImageListState, TheWriterRefusesWhatTheReaderWould) {
  // A valid 1×1 image. Repeating it kMaxImages + 1 times leaves the count as the only thing wrong.
  const web_player::ListImage dot{1, 1, {{0, 0, 0}}};
  // Each case breaks one rule and leaves the rest at their defaults. The 257-high image carries
  // 257 pixels, so only its side is wrong.
  const struct {
    const char* what;
    web_player::ImageListState state;
  } cases[] = {
      {"width 0", {.image_width = 0, .images = {}}},
      {"height over 256", {.image_height = 257, .images = {}}},
      {"an image of width 0", {.images = {{0, 1, {}}}}},
      {"an image of height over 256", {.images = {{1, 257, std::vector<web_player::Rgb>(257)}}}},
      {"an image short of pixels", {.images = {{2, 1, {{0, 0, 0}}}}}},
      {"too many images", {.images = std::vector(web_player::kMaxImages + 1, dot)}},
  };
  for (const auto& c : cases)
    EXPECT_THROW(web_player::encode_image_list_state(c.state), web_player::InvalidStoredState)
        << c.what;
}

TEST(ImageListState, MalformedRecordsAreRejected) {
  const auto good = stored_state(web_player::navegador_design(), "imlIcons");
  // Every proper prefix, from zero bytes up to one byte short, must throw.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_THROW(decode_image_list_state(std::span(good.data(), n)), forms::RuntimeError) << n;
  // A single extra byte after a good record must also be refused.
  auto longer = good;
  longer.push_back(0);
  EXPECT_THROW(decode_image_list_state(longer), forms::RuntimeError);

  // Offsets follow the record's layout. The header's own size is at 0, the width at 4 and the
  // image count at 16. The first image's length is at 20 (48, so 45 is wrong). Its 40-byte bitmap
  // header starts at 24, with its width at 28, bit count at 38, compression at 40 and pixel data
  // size at 44. Byte 19 is the top byte of the count, so setting it to 1 makes the count 6 + 2^24.
  const struct {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
  } cases[] = {
      {"header size", 0, 21},       {"width 0", 4, 0},
      {"mask not RGB", 15, 1},      {"image count", 16, 7},
      {"image length", 20, 45},     {"bitmap header", 24, 12},
      {"bitmap width 0", 28, 0},    {"8 bits", 38, 8},
      {"compressed", 40, 1},        {"pixel data size", 44, 3},
      {"count far too big", 19, 1},
  };
  for (const auto& c : cases) {
    // Each case edits a fresh copy of the good bytes, so only one field is wrong at a time.
    auto bad = good;
    bad[c.offset] = c.value;
    EXPECT_THROW(decode_image_list_state(bad), forms::RuntimeError) << c.what;
  }
}

}  // namespace
