/*
 * Accepts an address only if GLib's URI parser takes it, its scheme is http or https, and it names
 * a non-empty host; a unique_ptr deleter releases the parse on every return.
 */
#include "web_player/browser/web_address.h"

#include <memory>

#include <glib.h>

namespace web_player {
namespace {

struct GUriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

}  // namespace

bool is_web_address(const std::string& address) {
  std::unique_ptr<GUri, GUriUnref> uri(g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return false;
  const std::string scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  return (scheme == "http" || scheme == "https") && host != nullptr && *host != '\0';
}

}  // namespace web_player
