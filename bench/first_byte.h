#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace bench {

// How long the server takes to send the first byte of stream data (after its response head) to
// a bare client on 127.0.0.1: the part of a player's start that no player can shorten.
std::optional<std::chrono::duration<double>> first_stream_byte(int port, const std::string& path,
                                                               std::chrono::milliseconds timeout);

}  // namespace bench
