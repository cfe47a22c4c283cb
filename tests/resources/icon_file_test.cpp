#include <gtest/gtest.h>

#include "resources/icon_file.h"

namespace {

TEST(IconFile, Placeholder) {
  EXPECT_EQ(resources::icon_image_byte_count(16, 16, 4), 296u);
}

}  // namespace
