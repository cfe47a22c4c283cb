#pragma once

#include <array>
#include <cstdint>

#include "forms/dispatch.h"

// What a window's design and its handlers know of the player, without the player itself: the
// name its design asks for, the one member handlers use, and the state its design stores for it.
namespace player {

// The ProgID the main window's design names for its player.
inline constexpr const char* kPlayerProgId = "WMPLibCtl.WindowsMediaPlayer";

// The player's one member that handlers use: the address to play.
inline constexpr forms::DispId kDispIdUrl = 1;

// The player's stored state as the main window's design keeps it (164 bytes, little-endian): no
// address, volume 50, not muted, starts by itself, full controls, context menu, error dialogs
// off, 489 x 65 px. Each property is a 16-bit variant type code (3 integer, 5 double,
// 8 string, 11 Boolean) and its value; a string is a byte count with its 2-byte terminator,
// then UTF-16LE. The component decodes it with decode_state_record().
inline constexpr std::array<std::uint8_t, 164> kDefaultStateRecord = {
    0x00, 0x03, 0x00, 0x00,                                      // format version 768
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // URL ""
    0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // rate 1.0
    0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                          // balance 0
    0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // currentPosition 0.0
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // defaultFrame ""
    0x03, 0x00, 0x01, 0x00, 0x00, 0x00,                          // playCount 1
    0x0B, 0x00, 0xFF, 0xFF,                                      // autoStart true
    0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                          // currentMarker 0
    0x0B, 0x00, 0xFF, 0xFF,                                      // invokeURLs true
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // baseURL ""
    0x03, 0x00, 0x32, 0x00, 0x00, 0x00,                          // volume 50
    0x0B, 0x00, 0x00, 0x00,                                      // mute false
    0x08, 0x00, 0x0A, 0x00, 0x00, 0x00,                          // uiMode "full"
    0x66, 0x00, 0x75, 0x00, 0x6C, 0x00, 0x6C, 0x00, 0x00, 0x00,  //
    0x0B, 0x00, 0x00, 0x00,                                      // stretchToFit false
    0x0B, 0x00, 0x00, 0x00,                                      // windowlessVideo false
    0x0B, 0x00, 0xFF, 0xFF,                                      // enabled true
    0x0B, 0x00, 0xFF, 0xFF,                                      // enableContextMenu true
    0x0B, 0x00, 0x00, 0x00,                                      // fullScreen false
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // SAMIStyle ""
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // SAMILang ""
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // SAMIFilename ""
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // captioningID ""
    0x0B, 0x00, 0x00, 0x00,                                      // enableErrorDialogs false
    0x8A, 0x32, 0x00, 0x00,                                      // extent width 12938
    0xB8, 0x06, 0x00, 0x00,                                      // extent height 1720
};

}  // namespace player
