#pragma once

#include <string>
#include <string_view>

namespace player {

// Text from a station's headers or ICY metadata, as UTF-8 fit to show. Stations send UTF-8 or
// Latin-1 without saying which, and many "Latin-1" stations really send Windows-1252 (curly
// quotes, the euro sign). GStreamer already turns Latin-1 bytes into UTF-8, which leaves the
// Windows-1252 extras as invisible C1 control characters: those are mapped to what the station
// meant. Bytes that are not UTF-8 at all are read as Windows-1252. Then it is cleaned and cut as
// every title is (base::title_text): one line, no controls, at most 300 characters and "…".
std::string tag_text(std::string_view raw);

}  // namespace player
