#pragma once

#include <gst/gst.h>

// What the sound output inside a pipeline can do, asked of the element that plays the sound.
namespace player::audio_output {

// Whether the automatic output found no sound server and put a silent stand-in (a fake sink) in
// its place. A fake sink put there on purpose, say to count buffers, is not inside one.
bool is_stand_in(GstElement* pipeline);

// Whether the output has nowhere to play: a sound server with no output device at all (the only
// one unplugged, or none yet) makes its sink accept no format, and what GStreamer then reports
// is only that nothing could be linked ("missing a plug-in", "not negotiated").
bool has_no_device(GstElement* pipeline);

}  // namespace player::audio_output
