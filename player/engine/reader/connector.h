#pragma once

#include <chrono>
#include <string>
#include <variant>

#include <gio/gio.h>

#include "base/glib_handles.h"
#include "player/engine/reader/location.h"
#include "player/engine/reader/open_failure.h"

namespace player::reader {

// A connection to where the request for `location` goes, and how to ask there.
struct Route {
  base::GObjectPtr<GSocketConnection> connection;
  // Through an HTTP proxy, a plain-http request goes to the proxy itself in absolute form
  // ("GET http://host:port/path"), with the proxy's own credentials, if any.
  bool absolute_form = false;
  std::string proxy_authorization;  // the field's value, "Basic ..."; empty for none
};

// Connects to `location`'s server, or to the proxy the system's settings give for it. Plain http
// through an HTTP proxy is asked in absolute form, as proxies expect it; https goes through the
// proxy's CONNECT tunnel (GIO's), which is all a proxy may see of it. All of the host's addresses
// are tried at once, IPv6 and IPv4 racing (GIO's asynchronous connect), so a family that
// silently drops packets costs nothing; the whole of it (name, connect, proxy, TLS) ends after
// `limit`. A certificate is never accepted when GIO's checks refuse it; the failure says why.
// Blocks; ends early when `cancellable` is cancelled.
using Routed = std::variant<Route, OpenFailure>;
Routed connect_route(const Location& location, std::chrono::seconds limit,
                     GCancellable* cancellable);

}  // namespace player::reader
