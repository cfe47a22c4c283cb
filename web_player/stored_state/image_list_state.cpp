/*
 * Encodes and decodes the image list's record: a header with the list's image size, mask colour
 * and count, then each image as a length-prefixed 24-bit bitmap. The writer checks sizes, pixel
 * counts and the image count against the limits the reader applies, so it throws
 * InvalidStoredState for what the reader would refuse with a RuntimeError through malformed.
 * Pixels are kept top row first as red, green, blue, while the bitmap stores rows bottom-up as
 * blue, green, red, so both directions flip rows and swap channels.
 */
#include "web_player/stored_state/image_list_state.h"

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/hex.h"
#include "forms/runtime_error.h"
#include "web_player/stored_state/invalid_stored_state.h"

namespace web_player {
namespace {

using base::ByteReader;
using base::ByteWriter;

constexpr std::uint32_t kBitmapHeaderSize = 40;
constexpr std::uint16_t kBitsPerPixel = 24;

[[noreturn]] void malformed(std::size_t offset, const std::string& es, const std::string& en) {
  throw forms::RuntimeError(
      -2147467259, "Estado de la lista de imágenes no válido en " + base::hex(offset) + ": " + es,
      "Invalid image list state at " + base::hex(offset) + ": " + en);
}

// Rounds a row of 3-byte pixels up to a multiple of four: width 5 gives 15 + 3 = 18, masked down
// to 16.
std::uint32_t row_bytes(int width) {
  return (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
}

bool side_in_range(std::uint32_t value) {
  return value != 0 && value <= kMaxImageSide;
}

// The sign is tested first, so a negative int is never cast to unsigned before the range test.
std::uint32_t writable_side(int value, const char* what) {
  if (value < 0 || !side_in_range(static_cast<std::uint32_t>(value)))
    throw InvalidStoredState(std::string(what) + " " + std::to_string(value) + " out of range");
  return static_cast<std::uint32_t>(value);
}

// The cast back to int is exact, since the range stops at kMaxImageSide.
int side(ByteReader& in, const char* es, const char* en) {
  const std::size_t at = in.offset();
  const std::uint32_t value = in.u32();
  if (!side_in_range(value))
    in.fail(at, std::string(es) + " " + std::to_string(value) + " fuera de rango",
            std::string(en) + " " + std::to_string(value) + " out of range");
  return static_cast<int>(value);
}

void encode_image(ByteWriter& out, const ListImage& image) {
  const std::uint32_t width = writable_side(image.width, "image width");
  const std::uint32_t height = writable_side(image.height, "image height");
  // The row loop below reads exactly width × height pixels, so the count must match before
  // anything is written.
  if (image.pixels.size() != std::size_t{width} * height)
    throw InvalidStoredState(std::to_string(image.pixels.size()) + " pixels for an image of " +
                             std::to_string(width) + " x " + std::to_string(height));
  const std::uint32_t stride = row_bytes(image.width);
  const std::uint32_t data = stride * height;
  // The length covers the 40-byte header and the padded rows: a 1 x 1 image has stride 4, data 4,
  // length 44.
  out.u32(kBitmapHeaderSize + data);
  out.u32(kBitmapHeaderSize);
  out.u32(width);
  out.u32(height);
  out.u16(1);
  out.u16(kBitsPerPixel);
  out.u32(0);  // uncompressed
  out.u32(data);
  out.zeros(16);  // resolution and palette counts
  // Bottom-up: the last pixel row goes first, each pixel as blue, green, red, then zeros up to the
  // stride.
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb& p = image.pixels[static_cast<std::size_t>(y * image.width + x)];
      out.u8(p.blue), out.u8(p.green), out.u8(p.red);
    }
    out.zeros(stride - static_cast<std::uint32_t>(image.width) * 3);
  }
}

ListImage decode_image(ByteReader& in) {
  const std::size_t at = in.offset();
  const std::uint32_t length = in.u32();
  // Checked up front, so an image claiming more bytes than remain fails at its length field.
  if (length > in.remaining())
    in.fail(at, "la imagen pasa del final del registro", "the image runs past the end");
  in.expect_u32(kBitmapHeaderSize, "la cabecera del mapa de bits no mide 40 bytes",
                "the bitmap header is not 40 bytes");
  ListImage image;
  image.width = side(in, "ancho de imagen", "image width");
  image.height = side(in, "alto de imagen", "image height");
  // Planes and bits per pixel are two 16-bit fields, read as one word with the plane count in the
  // low half.
  in.expect_u32(1 | (kBitsPerPixel << 16), "el mapa de bits no es de un plano y 24 bits",
                "the bitmap is not one plane of 24 bits");
  in.expect_u32(0, "el mapa de bits está comprimido", "the bitmap is compressed");
  const std::uint32_t stride = row_bytes(image.width);
  const std::uint32_t data = stride * static_cast<std::uint32_t>(image.height);
  in.expect_u32(data, "el tamaño de los píxeles no cuadra con la imagen",
                "the pixel data size does not match the image");
  // Resolution and palette counts are skipped without checking.
  in.bytes(16);
  // The length must match exactly, so no bytes can sit between one image and the next.
  if (length != kBitmapHeaderSize + data)
    in.fail(at, "la longitud de la imagen no cuadra con su mapa de bits",
            "the image length does not match its bitmap");
  // At most 256 × 256 pixels, so the int product cannot overflow.
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
  for (int y = image.height - 1; y >= 0; --y) {
    // Each padded row is read whole; its padding bytes are not checked.
    auto row = in.bytes(stride);
    for (int x = 0; x < image.width; ++x) {
      const auto* p = &row[static_cast<std::size_t>(x) * 3];
      // Stored blue, green, red becomes red, green, blue.
      image.pixels[static_cast<std::size_t>(y * image.width + x)] = {p[2], p[1], p[0]};
    }
  }
  return image;
}

}  // namespace

// Each image is 1 x 1 while the list says 24 x 24; neither writer nor reader ties an image's size
// to the list's.
ImageListState web_player_icons() {
  ImageListState state;
  state.images.assign(6, ListImage{1, 1, {Rgb{0, 0, 0}}});
  return state;
}

std::vector<std::uint8_t> encode_image_list_state(const ImageListState& state) {
  ByteWriter out;
  out.u32(kImageListHeaderSize);
  out.u32(writable_side(state.image_width, "width"));
  out.u32(writable_side(state.image_height, "height"));
  // Red, green, blue, then a zero byte: as a little-endian word this reads 0x00BBGGRR.
  out.u8(state.mask_color.red), out.u8(state.mask_color.green), out.u8(state.mask_color.blue);
  out.u8(0);
  // A throw here drops the partly written buffer, so nothing is returned.
  if (state.images.size() > kMaxImages)
    throw InvalidStoredState(std::to_string(state.images.size()) + " images are too many");
  out.u32(static_cast<std::uint32_t>(state.images.size()));
  for (const ListImage& image : state.images)
    encode_image(out, image);
  return out.take();
}

ImageListState decode_image_list_state(std::span<const std::uint8_t> record) {
  ByteReader in(record, malformed);
  ImageListState state;
  // Header: size, width, height, mask and count, four bytes each, 20 in all.
  in.expect_u32(kImageListHeaderSize, "la cabecera no mide 20 bytes", "the header is not 20 bytes");
  state.image_width = side(in, "ancho", "width");
  state.image_height = side(in, "alto", "height");
  const std::size_t mask_at = in.offset();
  state.mask_color = {in.u8(), in.u8(), in.u8()};
  // The mask's fourth byte must be zero; the error points at the mask's first byte.
  if (in.u8() != 0)
    in.fail(mask_at, "el color de máscara no es un color RGB", "the mask colour is not RGB");
  const std::size_t count_at = in.offset();
  const std::uint32_t count = in.u32();
  // Checked before the loop, so an oversized count fails at once, before any image is read.
  if (count > kMaxImages)
    in.fail(count_at, std::to_string(count) + " imágenes son demasiadas",
            std::to_string(count) + " images are too many");
  for (std::uint32_t i = 0; i < count; ++i)
    state.images.push_back(decode_image(in));
  in.expect_end();
  return state;
}

}  // namespace web_player
