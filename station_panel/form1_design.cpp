#include "station_panel/form1_design.h"

#include "player/player_identity.h"
#include "station_panel/catalogue.h"

namespace station_panel {
namespace {

using forms::FixedColor;
using forms::Font;
using forms::HostedDesign;
using forms::LabelDesign;
using forms::LineDesign;
using forms::PictureDesign;
using forms::SystemColor;

constexpr bool kStretched = true;
constexpr bool kNaturalSize = false;

LabelDesign heading(const char* name, forms::Rect rect, const char* caption, int tab_index) {
  // The designer's bold sans serif; fontconfig gives its nearest family where it is missing.
  return {.name = name,
          .rect = rect,
          .caption = caption,
          .font = Font{.family = "MS Sans Serif", .size_points = 9.75, .weight = 700},
          .fore_color = SystemColor{18},
          .back_color = SystemColor{9},
          .opaque = true,
          .alignment = forms::Alignment::Left,
          .tab_index = tab_index};
}

// A picture of the catalogue, named for screen readers after the station it shows, with the
// key that clicks it from anywhere in the window. The keys follow the order in which a listener
// reads the window: the banner, the house station, is Alt+Home (a web browser's key for its
// home page); below it three rows of four logos, a row to each group of four function keys
// (F1-F4 the first row of FM, F5-F8 the second, F9-F12 the AM row), left to right.
PictureDesign logo(const char* name, forms::Rect rect, const char* picture, bool stretch,
                   const char* shortcut) {
  return {.name = name,
          .rect = rect,
          .picture = picture,
          .stretch = stretch,
          .accessible_name = spoken_name(catalogue_entry(name)),
          .shortcut = shortcut};
}

LineDesign rule(const char* name, int y) {
  return {
      .name = name, .from = {240, y}, .to = {7320, y}, .width_pixels = 3, .color = SystemColor{8}};
}

forms::FormDesign make_design() {
  return {
      .name = "Form1",
      .caption = "Tolvamira - Radios Online - 3.0",
      .client_width = 7590,  // 506 x 574 px
      .client_height = 8610,
      .back_color = FixedColor{255, 255, 255},
      .start_up_position = forms::StartUpPosition::CenterScreen,
      .border = forms::BorderStyle::Sizable,
      .icon = "/sorvanti/icons/sorvanti.ico",
      // Design order; where a heading, a rule and Image3 share a row of pixels, the later one
      // is drawn on top.
      .elements =
          {
              logo("Image13", {5760, 6120, 1440, 1200}, "/sorvanti/pictures/Image13.jpg",
                   kStretched, "F12"),
              logo("Image12", {5760, 4440, 1455, 1335}, "/sorvanti/pictures/Image12.jpg",
                   kStretched, "F8"),
              logo("Image11", {5760, 2880, 1455, 1335}, "/sorvanti/pictures/Image11.jpg",
                   kStretched, "F4"),
              rule("Line2", 2760),
              heading("Label2", {240, 2520, 3135, 255}, "Radios FM", 2),
              rule("Line1", 6000),
              logo("Image10", {3840, 6120, 1440, 1200}, "/sorvanti/pictures/Image10.gif",
                   kStretched, "F11"),
              logo("Image9", {2040, 6120, 1440, 1200}, "/sorvanti/pictures/Image9.jpg", kStretched,
                   "F10"),
              logo("Image8", {2160, 4560, 1410, 675}, "/sorvanti/pictures/Image8.gif", kNaturalSize,
                   "F6"),
              logo("Image7", {3960, 4680, 1425, 675}, "/sorvanti/pictures/Image7.gif", kNaturalSize,
                   "F7"),
              logo("Image6", {360, 4440, 1500, 1125}, "/sorvanti/pictures/Image6.jpg", kNaturalSize,
                   "F5"),
              logo("Image5", {3960, 2880, 1455, 1335}, "/sorvanti/pictures/Image5.gif", kStretched,
                   "F3"),
              logo("Image4", {360, 2880, 1455, 1335}, "/sorvanti/pictures/Image4.jpg", kStretched,
                   "F1"),
              logo("Image3", {2040, 2760, 1695, 1455}, "/sorvanti/pictures/Image3.jpg", kStretched,
                   "F2"),
              logo("Image2", {360, 6240, 1200, 1080}, "/sorvanti/pictures/Image2.gif", kStretched,
                   "F9"),
              logo("Image1", {120, 120, 7380, 2400}, "/sorvanti/pictures/Image1.jpg", kStretched,
                   "<Alt>Home"),
              HostedDesign{"WindowsMediaPlayer1",
                           {120, 7440, 7335, 975},
                           player::kPlayerProgId,
                           {player::kDefaultStateRecord.begin(), player::kDefaultStateRecord.end()},
                           /*tab_index=*/0},
              heading("Label1", {240, 5760, 3135, 255}, "Radios AM", 1),
          },
  };
}

}  // namespace

const forms::FormDesign& form1_design() {
  static const forms::FormDesign design = make_design();
  return design;
}

}  // namespace station_panel
