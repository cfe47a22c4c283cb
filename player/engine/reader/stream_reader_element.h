#pragma once

#include <gst/gst.h>

namespace player::reader {

// The GStreamer source element that reads stations for playbin: "sorvantisrc", a push source
// and URI handler for http, https, icy and icyx addresses. Properties "location" and
// "user-agent". It is not seekable, like any live radio.
//
// What it tells its pipeline's bus, besides errors before a station ever played:
// - "http-headers" element messages as GStreamer's HTTP source posts them ("http-status-code",
//   and "response-headers" with "icy-name" and "content-type" when sent), one per answer;
// - "sorvanti-reader" element messages with a string field "connection": "lost" when a playing
//   station's connection broke (the buffered sound still plays meanwhile, and the element keeps
//   trying), "back" when a new connection brings sound again.
// Station names and now-playing titles go downstream as tags (organization, title), as text
// fit to show.
GType stream_reader_element_type();

}  // namespace player::reader
