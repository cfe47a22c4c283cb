#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace testsupport {

// The head of a server's answer (status line and header lines, up to the blank line) to one
// plain HTTP/1.1 GET of `path` on 127.0.0.1:`port`, read over a socket of its own: what the
// server really sends, with no client library reading it for us. Whatever has come when
// `timeout` passes if the head is not over by then; the connection is closed after it.
std::string fetch_response_head(int port, std::string_view path,
                                std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace testsupport
