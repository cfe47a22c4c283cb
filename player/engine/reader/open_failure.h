#pragma once

#include <string>

namespace player::reader {

// Why no stream could be had from an address.
struct OpenFailure {
  enum class Kind {
    Cancelled,            // the element is being stopped or flushed
    HostNotFound,         // the name does not resolve
    Unreachable,          // refused, no route, a TLS handshake that failed
    CertificateRejected,  // the server's certificate is not to be trusted
    ProxyRefused,         // the proxy would not take us there (or could not be reached)
    ProxyAuthRequired,    // the proxy wants credentials it did not get, or refused them
    TimedOut,             // no connection or no answer in time
    BadAnswer,            // not an HTTP or ICY answer (or a head that never ends)
    HttpError,            // a status that is neither success nor a usable redirect
  };
  Kind kind;
  int http_status = 0;  // the last answer's status; 0 when none came
  std::string why;      // never holds a password
};

}  // namespace player::reader
