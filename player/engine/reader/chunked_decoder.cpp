#include "player/engine/reader/chunked_decoder.h"

namespace player::reader {

ChunkedDecoder::Status ChunkedDecoder::feed(std::string_view, std::string&) {
  return Status::Bad;
}

}  // namespace player::reader
