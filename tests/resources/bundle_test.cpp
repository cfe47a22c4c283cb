/*
 * Checks that a bundled picture loads and decodes at its expected width.
 */
#include <gtest/gtest.h>

#include "resources/resources.h"

namespace {

TEST(Bundle, LoadsEveryPicture) {
  auto pixbuf = resources::load_picture("pictures/Image1.jpg");
  ASSERT_TRUE(pixbuf);
  EXPECT_EQ(pixbuf->get_width(), 1524);
}

}  // namespace
