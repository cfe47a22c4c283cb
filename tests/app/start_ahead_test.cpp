#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/start_ahead.h"
#include "forms/picture_control.h"
#include "forms/shown_picture.h"
#include "resources/resources.h"
#include "station_panel/form1_design.h"

namespace {

bool same_pixels(const Glib::RefPtr<Gdk::Pixbuf>& a, const Glib::RefPtr<Gdk::Pixbuf>& b) {
  if (a->get_width() != b->get_width() || a->get_height() != b->get_height() ||
      a->get_n_channels() != b->get_n_channels() || a->get_has_alpha() != b->get_has_alpha())
    return false;
  const auto row = static_cast<std::size_t>(a->get_width()) * a->get_n_channels();
  for (int y = 0; y < a->get_height(); ++y)
    if (std::memcmp(a->get_pixels() + y * a->get_rowstride(),
                    b->get_pixels() + y * b->get_rowstride(), row) != 0)
      return false;
  return true;
}

// What the main window draws when the program starts: each picture control shows the very
// pixels it shows from a picture decoded on the main thread, whether it is asked for once or
// again (then decoded anew).
TEST(StartAhead, TheMainWindowDrawsTheSamePixels) {
  const auto& design = station_panel::form1_design();
  app::StartAhead ahead(forms::pictures_of(design));
  int pictures = 0;
  for (int round = 0; round < 2; ++round) {
    for (const auto& element : design.elements) {
      const auto* d = std::get_if<forms::PictureDesign>(&element);
      if (d == nullptr || d->picture.empty()) continue;
      ++pictures;
      const forms::PictureControl from_ahead(*d, ahead.picture(d->picture), {});
      const forms::PictureControl from_main(*d, resources::load_picture(d->picture), {});
      EXPECT_TRUE(same_pixels(from_ahead.drawn_picture(), from_main.drawn_picture()))
          << d->picture << " " << round;
    }
  }
  EXPECT_EQ(pictures, 2 * 13);
}

// A picture that was not decoded ahead is decoded when asked for; one that cannot be had
// raises the same error as on the main thread.
TEST(StartAhead, OthersAreDecodedWhenAskedForAndMissingOnesRaise) {
  app::StartAhead ahead({{"pictures/Image14.jpg"}});
  EXPECT_TRUE(same_pixels(ahead.picture("pictures/Image3.jpg"),
                          resources::load_picture("pictures/Image3.jpg")));
  for (const char* path : {"pictures/Image14.jpg", "identity/version_info.bin"}) {
    std::string expected;
    try {
      resources::load_picture(path);
    } catch (const resources::ResourceError& e) {
      expected = e.what();
    }
    ASSERT_FALSE(expected.empty()) << path;
    try {
      ahead.picture(path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const resources::ResourceError& e) {
      EXPECT_EQ(e.what(), expected);
    }
  }
}

}  // namespace
