#pragma once

#include <gst/gst.h>

namespace player::stretcher {

// The GStreamer element that plays the sound slower or faster, its pitch kept:
// "sorvantistretcher", interleaved 32-bit float in and out, one or two channels, property
// "tempo" (a float, 1.0 as sent). Made to steer a buffer, not to seek at a rate: segments pass
// on as they come, and the output's timestamps run on from the first input's, counted in the
// frames it gives, so a change of tempo is never heard as a gap or an overlap. A flush or a new
// stream starts it afresh; at the end of a stream it gives out what it still holds.
GType stretcher_element_type();

}  // namespace player::stretcher
