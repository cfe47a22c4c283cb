/*
 * Turns the main window's design into click targets. Each catalogue entry names a picture in the
 * design, and that picture's rectangle is converted from twips to pixels. The entry's kind then
 * gives either the stream address a click plays or the web window it opens.
 */
#include "tests/support/layout/logo_layout.h"

#include <stdexcept>
#include <variant>

#include "forms/twips.h"
#include "station_panel/catalogue.h"
#include "station_panel/form1_design.h"

namespace testsupport {
namespace {

const forms::PictureDesign& picture_named(std::string_view name) {
  for (const auto& element : station_panel::form1_design().elements)
    if (const auto* picture = std::get_if<forms::PictureDesign>(&element))
      if (picture->name == name) return *picture;
  // A catalogue entry with no matching picture in the design stops the layout with an exception.
  throw std::logic_error("the main window's design has no picture " + std::string(name));
}

}  // namespace

std::vector<LogoPlace> logo_layout() {
  std::vector<LogoPlace> places;
  for (const auto& entry : station_panel::catalogue()) {
    const forms::Rect& r = picture_named(entry.picture).rect;
    LogoPlace place;
    place.name = std::string(entry.picture);
    place.x = forms::to_pixels(r.left);
    place.y = forms::to_pixels(r.top);
    place.width = forms::to_pixels(r.width);
    place.height = forms::to_pixels(r.height);
    // A kind that is not a stream logo is read as web-only; std::get throws bad_variant_access if
    // it holds any other alternative.
    if (const auto* stream = std::get_if<station_panel::StreamLogo>(&entry.kind))
      place.address = station_panel::stream_address(*stream);
    else
      place.window = std::string(std::get<station_panel::WebOnlyLogo>(entry.kind).window);
    places.push_back(std::move(place));
  }
  return places;
}

std::string main_window_caption() {
  return station_panel::form1_design().caption;
}

}  // namespace testsupport
