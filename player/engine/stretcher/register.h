#pragma once

namespace player::stretcher {

// Makes "sorvantistretcher" known to GStreamer, to be made by that name (it is never picked by
// itself). GStreamer must be initialised; calling it again does nothing.
void register_element();

}  // namespace player::stretcher
