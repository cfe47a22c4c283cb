/*
 * Writes and reads the browser's stored record. The encoder lays down the fixed part, then the
 * shell link. The decoder checks the same fields in the same order, sends every refusal through
 * malformed so the error names an offset, and refuses trailing bytes. Both sides test extents
 * against the same range, so the writer refuses what the reader would.
 */
#include "web_player/stored_state/browser_state.h"

#include <cmath>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/hex.h"
#include "forms/runtime_error.h"
#include "web_player/stored_state/guid.h"
#include "web_player/stored_state/invalid_stored_state.h"
#include "web_player/stored_state/shell_link.h"

namespace web_player {
namespace {

using base::ByteReader;
using base::ByteWriter;

// An extent beyond a few metres is a garbled record, not a browser.
constexpr std::uint32_t kMaxExtent = 1'000'000;

// The Spanish and English texts both get the offset in hex; each field the reader refuses ends
// here.
[[noreturn]] void malformed(std::size_t offset, const std::string& es, const std::string& en) {
  throw forms::RuntimeError(-2147467259,
                            "Estado del navegador no válido en " + base::hex(offset) + ": " + es,
                            "Invalid browser state at " + base::hex(offset) + ": " + en);
}

// Accepts 1 to 1,000,000 HIMETRIC; zero is refused.
bool extent_in_range(std::uint32_t value) {
  return value != 0 && value <= kMaxExtent;
}

void put_extent(ByteWriter& out, std::uint32_t value, const char* what) {
  if (!extent_in_range(value))
    throw InvalidStoredState(std::string(what) + " " + std::to_string(value) + " out of range");
  out.u32(value);
}

// The offset is taken before the read, so an error points at the start of the field, not past it.
std::uint32_t extent(ByteReader& in, const char* es, const char* en) {
  const std::size_t at = in.offset();
  const std::uint32_t value = in.u32();
  if (!extent_in_range(value))
    in.fail(at, std::string(es) + " " + std::to_string(value) + " fuera de rango",
            std::string(en) + " " + std::to_string(value) + " out of range");
  return value;
}

}  // namespace

std::vector<std::uint8_t> encode_browser_state(const BrowserState& state) {
  ByteWriter out;
  out.u32(kBrowserFixedPartSize);
  put_extent(out, state.extent_width, "width");
  put_extent(out, state.extent_height, "height");
  out.u32(state.folder_view_mode);
  out.u32(state.folder_view_flags);
  out.zeros(16);
  // The repeat closes the first 40 bytes; the 36 written after it are the bytes the reader skips.
  out.u32(kBrowserFixedPartSize);
  out.u32(0);
  out.u32(0);
  out.u32(1);
  out.bytes(kLargeIconView);
  out.u32(0);
  out.u32(0);
  encode_shell_link(out, state.start_location);
  return out.take();
}

BrowserState decode_browser_state(std::span<const std::uint8_t> record) {
  ByteReader in(record, malformed);
  BrowserState state;
  in.expect_u32(kBrowserFixedPartSize, "la parte fija no mide 76 bytes",
                "the fixed part is not 76 bytes");
  state.extent_width = extent(in, "ancho", "width");
  state.extent_height = extent(in, "alto", "height");
  state.folder_view_mode = in.u32();
  state.folder_view_flags = in.u32();
  in.bytes(16);
  in.expect_u32(kBrowserFixedPartSize, "la parte fija no repite su tamaño",
                "the fixed part does not repeat its size");
  // The rest of the fixed part concerns folder views only.
  in.bytes(kBrowserFixedPartSize - 40);
  // The shell link must run to the record's end; expect_end refuses anything after its terminal
  // block.
  state.start_location = decode_shell_link(in);
  in.expect_end();
  return state;
}

int himetric_to_twips(std::uint32_t himetric) {
  // Worked in double, so no overflow: the default 9525 gives 9525 × 1440 / 2540 = 5400 twips.
  return static_cast<int>(std::lround(himetric * 1440.0 / 2540.0));
}

}  // namespace web_player
