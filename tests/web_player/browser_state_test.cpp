/*
 * Checks the browser control's stored state. Both window designs must hold the exact bytes built
 * here from hex, and decode_browser_state must read them and round-trip through
 * encode_browser_state. Both sides must refuse bad input, and the reader must name the offset
 * where it found the fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/design.h"
#include "forms/runtime_error.h"
#include "tests/web_player/stored_state.h"
#include "web_player/stored_state/browser_state.h"
#include "web_player/stored_state/invalid_stored_state.h"
#include "web_player/window/navegador_design.h"

namespace {

using testsupport::stored_state;

using web_player::BrowserState;
using web_player::decode_browser_state;

// Turns each pair of hex digits into one byte, so "4C00" becomes {0x4C, 0x00}; an odd last digit
// is dropped, and a pair that does not start with a hex digit makes stoi throw.
std::vector<std::uint8_t> from_hex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The two states as the window designs must hold them, written out from the format.
const std::string kFixedPart =
    "4C00000035250000584B00000100000001020000000000000000000000000000"
    "000000004C000000000000000000000001000000E0D057007335CF11AE690800"
    "2B2E12620000000000000000";
const std::string kLinkHeaderStart = "4C0000000114020000000000C000000000000046";
const std::string kLinkHeaderRest =
    "0000000000000000000000000000000000000000000000000000000000000000"
    "0000000001000000000000000000000000000000";
const std::vector<std::uint8_t> kNavegadorState =
    from_hex(kFixedPart + kLinkHeaderStart + "80000000" + kLinkHeaderRest + "00000000");
const std::vector<std::uint8_t> kNavegador1State =
    from_hex(kFixedPart + kLinkHeaderStart + "81000000" + kLinkHeaderRest +
             "3200"                                                      // ID list size
             "14001F0080531C87A0426910A2EA08002B30309D"                  // the Internet folder
             "1C0061800000000068007400740070003A002F002F002F0000000000"  // "http:///"
             "0000"                                                      // end of the list
             "00000000");                                                // terminal block

// If a hex piece above loses or gains a digit pair, these size checks fail before the byte
// comparison does.
TEST(BrowserState, TheDesignsHoldTheStatesByteForByte) {
  ASSERT_EQ(kNavegadorState.size(), 156u);
  ASSERT_EQ(kNavegador1State.size(), 208u);
  EXPECT_EQ(stored_state(web_player::navegador_design(), "brwWebBrowser"), kNavegadorState);
  EXPECT_EQ(stored_state(web_player::navegador1_design(), "brwWebBrowser"), kNavegador1State);
}

// The designed extent must convert to 5400 by 10935 twips. The last check builds a state with
// designated initializers, leaving the other fields at their defaults, and expects it back
// unchanged after a write and a read.
TEST(BrowserState, DecodesTheExtentAndTheStartLocation) {
  const BrowserState navegador = decode_browser_state(kNavegadorState);
  EXPECT_EQ(navegador.start_location, "");
  EXPECT_EQ(web_player::himetric_to_twips(navegador.extent_width), 5400);
  EXPECT_EQ(web_player::himetric_to_twips(navegador.extent_height), 10935);
  EXPECT_EQ(navegador.folder_view_mode, 1u);
  EXPECT_EQ(navegador.folder_view_flags, 0x201u);
  EXPECT_EQ(decode_browser_state(kNavegador1State).start_location, "http:///");

  const BrowserState other{.extent_width = 100, .start_location = "https://radio.example/a?b=1"};
  EXPECT_EQ(decode_browser_state(web_player::encode_browser_state(other)), other);
}

// What the reader would refuse, the writer refuses.
TEST(BrowserState, TheWriterRefusesWhatTheReaderWould) {
  // The Internet folder (20 bytes), the address item (8 + 2 per character and its NUL + 2),
  // the list's end (2): an ID list of 65,534 bytes.
  const std::string longest = "http://x/" + std::string(32750 - 9, 'a');
  // longest has 32,750 characters, so by the sum above its ID list is exactly 65,534 bytes and
  // must round-trip; the "over 64 KiB" case adds one character, two more bytes, for 65,536.
  const BrowserState fits{.start_location = longest};
  EXPECT_EQ(decode_browser_state(web_player::encode_browser_state(fits)), fits);
  const struct {
    const char* what;
    BrowserState state;
  } cases[] = {
      {"a letter outside ASCII", {.start_location = "http://radio.example/canción"}},
      {"a space", {.start_location = "http://radio.example/a b"}},
      {"a control character", {.start_location = "http://radio.example/\t"}},
      {"an ID list over 64 KiB", {.start_location = longest + "a"}},
      {"zero width", {.extent_width = 0, .start_location = ""}},
      {"a height of kilometres", {.extent_height = 1'000'001, .start_location = ""}},
  };
  // Each case must make the encoder throw InvalidStoredState; c.what names the failing case in the
  // output.
  for (const auto& c : cases)
    EXPECT_THROW(web_player::encode_browser_state(c.state), web_player::InvalidStoredState)
        << c.what;
}

// Every prefix, from empty to one byte short, must throw, and so must the full state with one zero
// byte appended, so the decoder accepts only the exact length.
TEST(BrowserState, EveryTruncationAndAnyExtraByteIsRejected) {
  for (const auto* state : {&kNavegadorState, &kNavegador1State}) {
    for (std::size_t n = 0; n < state->size(); ++n)
      EXPECT_THROW(decode_browser_state(std::span(state->data(), n)), forms::RuntimeError)
          << state->size() << " cut to " << n;
    auto longer = *state;
    longer.push_back(0);
    EXPECT_THROW(decode_browser_state(longer), forms::RuntimeError);
  }
}

TEST(BrowserState, InconsistentFieldsAreRejectedWithTheirOffset) {
  // Each case changes one byte (two for the extent) of Navegador1's state.
  const struct {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
    const char* found_at;
  } cases[] = {
      {"fixed part size", 0, 0x4D, "0x00"},
      {"repeated size", 36, 0x00, "0x24"},
      {"link header size", 76, 0x4B, "0x4C"},
      {"link class id", 80, 0x02, "0x50"},
      {"link with link info", 96, 0x83, "0x60"},
      {"ID list one byte short", 152, 0x31, "0xCC"},
      {"first item size", 154, 0x15, "0x9A"},
      {"first item type", 156, 0x2F, "0x9C"},
      {"not the Internet folder", 158, 0x81, "0x9E"},
      {"second item past its list", 174, 0x1E, "0xCE"},
      {"second item type", 176, 0x62, "0xB0"},
      {"address not UTF-16", 177, 0x00, "0xB1"},
      {"control character in the address", 182, 0x0A, "0xB6"},
      {"stray byte after the address", 200, 0x01, "0xC8"},
      {"list terminator", 202, 0x01, "0xCA"},
      {"terminal block", 204, 0x01, "0xCC"},
      {"zero extent", 4, 0x00, "0x04"},
  };
  // Each case starts from a fresh copy, so only its own change is present. The expected offset in
  // the message is where the decoder notices the fault, which is not always the byte changed: the
  // ID list size changed at 152 is reported at 0xCC. A decode that succeeds is a failure, and an
  // exception of another type ends the test as an error.
  for (const auto& c : cases) {
    auto bad = kNavegador1State;
    bad[c.offset] = c.value;
    if (c.offset == 4) bad[5] = 0;  // 9525 is two bytes
    try {
      decode_browser_state(bad);
      ADD_FAILURE() << c.what << " accepted";
    } catch (const forms::RuntimeError& e) {
      EXPECT_NE(
          e.description().find("Estado del navegador no válido en " + std::string(c.found_at)),
          std::string::npos)
          << c.what << ": " << e.description();
    }
  }
}

}  // namespace
