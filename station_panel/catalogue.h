#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "forms/form.h"

// The station catalogue: what each of the main window's thirteen pictures does when clicked.
// It is fixed in the program; nothing adds, changes or removes an entry at run time.
namespace station_panel {

enum class Section { Banner, Fm, Am };

// A click plays this address in the player strip. The address is "http://", the station
// server, then this text exactly (port, if any, and path).
struct StreamLogo {
  std::string_view after_server;
};

// A click opens (or brings forward) the station's web player window.
struct WebOnlyLogo {
  std::string_view window;                            // the window design's name
  forms::Form& (*default_instance)(forms::Runtime&);  // the one object of that design
};

struct CatalogueEntry {
  std::string_view picture;  // the main window's picture element
  Section section;
  std::string_view logo;  // what the picture shows
  std::variant<StreamLogo, WebOnlyLogo> kind;
};

// Every entry, Image1 to Image13.
std::span<const CatalogueEntry> catalogue();

// The entry of a picture of the main window; throws std::out_of_range for any other name.
const CatalogueEntry& catalogue_entry(std::string_view picture);

// What the picture is, said as a listener would say it: the station, its band, and whether a
// click opens its web player ("Radio 10, AM", "Los 40 Principales, FM, abre su reproductor
// web"); the banner is the house station.
std::string spoken_name(const CatalogueEntry& entry);

// The full address of a stream logo on the station server this program was built for.
std::string stream_address(const StreamLogo& logo);

}  // namespace station_panel
