#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// What a bare HTTP/ICY client saw at an address within a bound of bytes and time.
struct ProbeResult {
  bool connected = false;
  std::string status_line;                     // "HTTP/1.0 200 OK", "ICY 200 OK"
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;                            // the first bytes after the headers
  bool closed_by_server = false;               // the server ended the connection within the bound
};

struct ProbeRequest {
  std::string url;  // http://HOST:PORT/PATH, HOST being 127.0.0.1 or localhost
  std::string user_agent = "NSPlayer/12.0";
  bool icy_metadata = false;
  size_t max_body = 16000;
  std::chrono::milliseconds timeout{3000};
};

ProbeResult probe(const ProbeRequest& request);

// Connects asking for in-band titles and returns every StreamTitle seen (raw bytes, as sent)
// until `wanted` is among them or the timeout passes.
std::vector<std::string> read_stream_titles(const std::string& url, const std::string& wanted,
                                            std::chrono::milliseconds timeout);

}  // namespace testsupport
