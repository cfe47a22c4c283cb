#pragma once

namespace player::reader {

// Makes "sorvantisrc" the element playbin picks for http, https, icy and icyx addresses, ranked
// above GStreamer's own HTTP source. GStreamer must be initialised; calling it again does
// nothing.
void register_element();

}  // namespace player::reader
