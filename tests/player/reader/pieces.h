#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace reader_test {

// Bytes reach a parser in pieces of any size, so every parser must read the same thing however
// they are cut: all at once, byte by byte, and in pieces of a few odd sizes (1399 is about one
// TCP segment's payload on loopback Icecast's way).
inline const std::vector<std::size_t> kPieceSizes = {std::string_view::npos, 1, 2, 7, 1399, 4096};

inline std::vector<std::string_view> pieces(std::string_view bytes, std::size_t size) {
  std::vector<std::string_view> out;
  for (std::size_t pos = 0; pos < bytes.size(); pos += size)
    out.push_back(bytes.substr(pos, std::min(size, bytes.size() - pos)));
  return out;
}

// Bytes that look like compressed audio: no pattern a parser could lean on.
inline std::string noise(std::size_t size, unsigned seed) {
  std::string out(size, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (auto& c : out) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return out;
}

// What an Icecast 2.4 mount answers a player that asks for metadata.
inline constexpr std::string_view kIcecastHead =
    "HTTP/1.0 200 OK\r\n"
    "Server: Icecast 2.4.4\r\n"
    "Date: Sun, 13 Dec 2026 09:40:00 GMT\r\n"
    "Content-Type: audio/mpeg\r\n"
    "Cache-Control: no-cache, no-store\r\n"
    "Expires: Mon, 26 Jul 1997 05:00:00 GMT\r\n"
    "Pragma: no-cache\r\n"
    "icy-br:128\r\n"
    "ice-audio-info: channels=2;samplerate=44100;bitrate=128\r\n"
    "icy-description:Tono de prueba\r\n"
    "icy-genre:Varios\r\n"
    "icy-name:Radio \"La Tarde\"\r\n"
    "icy-pub:0\r\n"
    "icy-metaint:16000\r\n"
    "\r\n";

}  // namespace reader_test
