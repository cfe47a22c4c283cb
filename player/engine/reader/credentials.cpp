#include "player/engine/reader/credentials.h"

#include <glib.h>

#include "base/glib_handles.h"

namespace player::reader {

std::string basic_credentials(std::string_view userinfo) {
  if (userinfo.empty()) return {};
  const std::string encoded(userinfo);
  // A pair that does not decode (a stray '%') is sent as written: the server says no to it.
  base::GCharPtr decoded(g_uri_unescape_string(encoded.c_str(), nullptr));
  const std::string pair = decoded ? std::string(decoded.get()) : encoded;
  base::GCharPtr base64(g_base64_encode(reinterpret_cast<const guchar*>(pair.data()), pair.size()));
  return "Basic " + std::string(base64.get());
}

}  // namespace player::reader
