/*
 * Keeps the main window's thirteen picture entries in one constant table and answers questions
 * about them. Each entry either carries a stream path, which stream_address joins to the
 * build-time server host, or names a web-player window with a function that returns that window's
 * one instance. spoken_name builds a listener's label from the entry's section and kind.
 */
#include "station_panel/catalogue.h"

#include <algorithm>
#include <stdexcept>

#include "web_player/window/navegador.h"

#ifndef SORVANTI_STATION_SERVER
#error "SORVANTI_STATION_SERVER must name the host that serves the catalogue's streams"
#endif

namespace station_panel {
namespace {

// Gives each web-only entry a plain function pointer to the runtime's instance of design F, so the
// table entry holds no captured state.
template <class F>
forms::Form& default_instance_of(forms::Runtime& runtime) {
  return runtime.default_instance<F>();
}

// Paths are case-sensitive on the stations' servers: "/La100.mp3" and "/RadioLatina" keep
// their capitals. The banner plays the house stream on port 8600, Latina lives on 8080.
constexpr CatalogueEntry kCatalogue[] = {
    {"Image1", Section::Banner, "Tolvamira", StreamLogo{":8600/"}},
    {"Image2", Section::Am, "Radio Mocoví, AM 800", StreamLogo{"/mocovi/"}},
    {"Image3", Section::Fm, "100, FM 99.9", StreamLogo{"/La100.mp3"}},
    {"Image4", Section::Fm, "Los 40 Principales",
     WebOnlyLogo{"Navegador", &default_instance_of<web_player::Navegador>}},
    {"Image5", Section::Fm, "Rock & Pop 95.9", StreamLogo{"/audio959-rockandpop"}},
    {"Image6", Section::Fm, "Pop Radio 101.5", StreamLogo{"/popradio"}},
    {"Image7", Section::Fm, "Mega 98.3", StreamLogo{"/mega"}},
    {"Image8", Section::Fm, "Aspen 102.3", StreamLogo{"/aspen"}},
    {"Image9", Section::Am, "Radio 10", StreamLogo{"/radio10"}},
    {"Image10", Section::Am, "LV3 (Cadena 3)", StreamLogo{"/cadena3/cadena3"}},
    {"Image11", Section::Fm, "Vale 97.5", StreamLogo{"/vale"}},
    {"Image12", Section::Fm, "Latina FM 101.1", StreamLogo{":8080/RadioLatina"}},
    {"Image13", Section::Am, "Mitre, AM 790",
     WebOnlyLogo{"Navegador1", &default_instance_of<web_player::Navegador1>}},
};

// Whether a logo's own words already name the band ("Latina FM 101.1", "Mitre, AM 790").
bool says_band(std::string_view logo, std::string_view band) {
  // Checks every occurrence, restarting one past each hit, so a band inside a longer word does not
  // end the search: in "FMX, FM 90" the first hit fails ends_word and the second passes.
  for (std::size_t at = logo.find(band); at != std::string_view::npos;
       at = logo.find(band, at + 1)) {
    const std::size_t end = at + band.size();
    const bool starts_word = at == 0 || logo[at - 1] == ' ' || logo[at - 1] == ',';
    const bool ends_word = end == logo.size() || logo[end] == ' ' || logo[end] == ',';
    if (starts_word && ends_word) return true;
  }
  return false;
}

}  // namespace

std::span<const CatalogueEntry> catalogue() {
  return kCatalogue;
}

const CatalogueEntry& catalogue_entry(std::string_view picture) {
  // Linear search by picture name; the names Image1 to Image13 are distinct, so the first match is
  // the only one.
  const auto* found = std::ranges::find(kCatalogue, picture, &CatalogueEntry::picture);
  if (found == std::end(kCatalogue))
    throw std::out_of_range("no catalogue entry for " + std::string(picture));
  return *found;
}

std::string spoken_name(const CatalogueEntry& entry) {
  std::string name(entry.logo);
  // The banner gets neither band nor web-player note: "Tolvamira, la radio de la casa".
  if (entry.section == Section::Banner) return name + ", la radio de la casa";
  const std::string_view band = entry.section == Section::Fm ? "FM" : "AM";
  // "Radio 10" becomes "Radio 10, AM", while "Mitre, AM 790" keeps its own text and then gains
  // only ", abre su reproductor web".
  if (!says_band(entry.logo, band)) name += ", " + std::string(band);
  if (std::holds_alternative<WebOnlyLogo>(entry.kind)) name += ", abre su reproductor web";
  return name;
}

std::string stream_address(const StreamLogo& logo) {
  // No separator is added here, because after_server starts with its own ':' or '/'.
  return std::string("http://") + SORVANTI_STATION_SERVER + std::string(logo.after_server);
}

}  // namespace station_panel
