/*
 * Writes and reads the shell link that holds the browser's start location: a header with the link
 * class and flags, an optional ID list, then a zero terminal block. An empty location is written
 * with no ID list and reads back as an empty string; an ID list present must hold exactly the
 * Internet folder root and one UTF-16 address item, and must name an address. The writer sets only
 * flag bits the reader allows and writes only printable ASCII, which is all the reader accepts in
 * an address.
 */
#include "web_player/stored_state/shell_link.h"

#include "base/hex.h"
#include "web_player/stored_state/guid.h"
#include "web_player/stored_state/invalid_stored_state.h"

namespace web_player {
namespace {

using base::ByteReader;
using base::ByteWriter;

constexpr std::uint32_t kShowNormal = 1;
constexpr std::uint8_t kRootFolderItem = 0x1F;
constexpr std::uint8_t kUrlItem = 0x61;
constexpr std::uint8_t kUrlItemUnicode = 0x80;
// Size field, type, sort order and the 16-byte folder class id: 20 bytes.
constexpr std::uint16_t kRootItemSize = 2 + 1 + 1 + 16;
// Size, type, flags, four reserved bytes; then the text and its terminator, then two zero bytes.
constexpr std::size_t kUrlItemFixed = 2 + 1 + 1 + 4;
constexpr std::size_t kUrlItemTail = 2;

std::string hexbyte(unsigned v) {
  return base::hex(v);
}

// Addresses are kept in their encoded form, so every character is printable ASCII.
bool address_character(std::uint16_t c) {
  // Printable ASCII without the space: 0x21 to 0x7E.
  return c >= 0x21 && c <= 0x7E;
}

// Every character is checked before any byte is written.
void encode_url_item(ByteWriter& out, const std::string& location) {
  for (char c : location)
    if (!address_character(static_cast<std::uint8_t>(c)))
      throw InvalidStoredState("the start location holds character " +
                               hexbyte(static_cast<std::uint8_t>(c)) +
                               ", which is not printable ASCII");
  const std::size_t text_bytes = 2 * (location.size() + 1);
  out.u16(static_cast<std::uint16_t>(kUrlItemFixed + text_bytes + kUrlItemTail));
  out.u8(kUrlItem);
  out.u8(kUrlItemUnicode);
  out.zeros(4);
  for (char c : location)
    out.u16(static_cast<std::uint8_t>(c));
  out.u16(0);
  out.zeros(kUrlItemTail);
}

// The Internet folder item: the only root a browser's start location may have.
void decode_root_item(ByteReader& in, std::size_t at, std::uint16_t size) {
  // The root item must be exactly 20 bytes, so it is consumed whole.
  if (size != kRootItemSize)
    in.fail(at, "el primer elemento de la lista mide " + std::to_string(size) + " bytes, no 20",
            "the first ID list item is " + std::to_string(size) + " bytes, not 20");
  if (const std::uint8_t type = in.u8(); type != kRootFolderItem)
    in.fail(at + 2, "el primer elemento es de tipo " + hexbyte(type) + ", no una carpeta raíz",
            "the first item has type " + hexbyte(type) + ", not a root folder");
  // Any sort order value is accepted.
  in.u8();  // sort order: only the folder's display uses it
  if (!same_guid(in.bytes(16), kInternetFolder))
    in.fail(at + 4, "la carpeta raíz no es la de Internet", "the root folder is not the Internet");
}

// A web address as UTF-16 text.
std::string decode_url_item(ByteReader& in, std::size_t at, std::uint16_t size) {
  // The smallest item holds just a terminator: 8 + 2 + 2 = 12 bytes; an odd size cannot hold whole
  // UTF-16 units.
  if (size < kUrlItemFixed + 2 + kUrlItemTail || size % 2 != 0)
    in.fail(at, "el elemento de dirección mide " + std::to_string(size) + " bytes",
            "the address item is " + std::to_string(size) + " bytes");
  if (const std::uint8_t type = in.u8(); type != kUrlItem)
    in.fail(at + 2, "el segundo elemento es de tipo " + hexbyte(type) + ", no una dirección",
            "the second item has type " + hexbyte(type) + ", not an address");
  if (in.u8() != kUrlItemUnicode)
    in.fail(at + 3, "la dirección no está en UTF-16", "the address is not UTF-16");
  in.bytes(4);
  std::string location;
  // Counts the bytes after the fixed part (text, terminator and tail), so the item is consumed to
  // exactly its size.
  std::size_t left = size - kUrlItemFixed;
  for (;;) {
    // Fails when the item runs out before a zero unit is read.
    if (left < 2) in.fail(in.offset(), "la dirección no termina", "the address has no terminator");
    const std::size_t char_at = in.offset();
    const std::uint16_t c = in.u16();
    left -= 2;
    if (c == 0) break;
    if (!address_character(c))
      in.fail(char_at, "carácter " + hexbyte(c) + " no válido en la dirección",
              "character " + hexbyte(c) + " is not valid in an address");
    location.push_back(static_cast<char>(c));
  }
  // What follows the terminator, the two-byte tail or more, must be zero; the error points at its
  // first byte.
  for (std::uint8_t b : in.bytes(left))
    if (b != 0)
      in.fail(in.offset() - left, "bytes sobrantes tras la dirección",
              "stray bytes after the address");
  return location;
}

// Returns the address from the list's second item; a list that names none fails.
std::string decode_id_list(ByteReader& in) {
  const std::size_t list_at = in.offset();
  const std::uint16_t list_size = in.u16();
  // The list must fit in what remains of the record before its items are read.
  if (list_size > in.remaining())
    in.fail(list_at, "la lista de elementos pasa del final del registro",
            "the ID list runs past the end of the record");
  // The end counts the two-byte terminator, since the list size includes it.
  const std::size_t end = in.offset() + list_size;
  std::string location;
  for (int index = 0;; ++index) {
    const std::size_t at = in.offset();
    const std::uint16_t size = in.u16();
    if (size == 0) break;
    // A size below 2 could not hold its own size field; an item past the end would spill outside
    // the list.
    if (size < 2 || at + size > end)
      in.fail(at, "un elemento de la lista pasa del final de la lista",
              "an ID list item runs past the end of the list");
    // Item 0 must be the Internet root, item 1 the address, and a third fails.
    if (index == 0)
      decode_root_item(in, at, size);
    else if (index == 1)
      location = decode_url_item(in, at, size);
    else
      in.fail(at, "la lista tiene más de dos elementos", "the ID list has more than two items");
  }
  // A terminator before the list's end, or an item read past it, leaves the offset off the end.
  if (in.offset() != end)
    in.fail(in.offset(), "la lista de elementos no acaba en su terminador",
            "the ID list does not end at its terminator");
  // Empty when the list holds only the root or an address item with just its terminator.
  if (location.empty())
    in.fail(list_at, "la lista no nombra ninguna dirección", "the ID list names no address");
  return location;
}

}  // namespace

void encode_shell_link(ByteWriter& out, const std::string& location) {
  // The header written here adds up to 76 bytes: 4 for the size, 16 for the class, 4 for the
  // flags, 36 zeros, 4 for the show command and 12 zeros.
  out.u32(kShellLinkHeaderSize);
  out.bytes(kShellLinkClass);
  // The ID-list bit is set only when there is a location to write.
  out.u32(location.empty() ? kIsUnicode : kHasLinkTargetIdList | kIsUnicode);
  out.zeros(4 + 3 * 8 + 4 + 4);  // attributes, three times, file size, icon index
  out.u32(kShowNormal);
  out.zeros(2 + 2 + 4 + 4);  // hot key and reserved fields
  if (!location.empty()) {
    // Built in its own writer so its total size is known before the size field goes in front of
    // it.
    ByteWriter items;
    items.u16(kRootItemSize);
    items.u8(kRootFolderItem);
    items.u8(0);
    items.bytes(kInternetFolder);
    encode_url_item(items, location);
    items.u16(0);
    const std::vector<std::uint8_t> list = items.take();
    // The list's size field is 16 bits, so a longer list cannot be described.
    if (list.size() > 0xFFFF)
      throw InvalidStoredState("the start location's ID list of " + std::to_string(list.size()) +
                               " bytes is over 64 KiB");
    out.u16(static_cast<std::uint16_t>(list.size()));
    out.bytes(list);
  }
  out.u32(0);  // terminal block
}

std::string decode_shell_link(ByteReader& in) {
  const std::size_t start = in.offset();
  in.expect_u32(kShellLinkHeaderSize, "el enlace no tiene una cabecera de 76 bytes",
                "the link header is not 76 bytes");
  if (!same_guid(in.bytes(16), kShellLinkClass))
    in.fail(start + 4, "el enlace no es un acceso directo", "the link's class id is not a link");
  const std::uint32_t flags = in.u32();
  // Only the ID-list and Unicode bits are allowed; any other bit fails at the flags field.
  if ((flags & ~(kHasLinkTargetIdList | kIsUnicode)) != 0)
    in.fail(start + 20,
            "el enlace trae datos que un navegador no usa (marcas " + hexbyte(flags) + ")",
            "the link carries data a browser does not use (flags " + hexbyte(flags) + ")");
  // Attributes, times, size, icon, show command and hot key concern a link to a file.
  in.bytes(kShellLinkHeaderSize - 24);
  std::string location;
  // Without the ID-list bit the location stays empty.
  if ((flags & kHasLinkTargetIdList) != 0) location = decode_id_list(in);
  const std::size_t terminal_at = in.offset();
  // The terminal block must be zero and is the last thing read.
  if (in.u32() != 0)
    in.fail(terminal_at, "el enlace no acaba en el bloque terminal",
            "the link does not end with its terminal block");
  return location;
}

}  // namespace web_player
