// libFuzzer target for the response head: any bytes give NeedMore, Done or Bad without reading
// out of bounds, and the same answer whether they come whole, in two pieces or byte by byte; a
// head that was read has a framing, or a reason why not, and a length only where it said one.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>
#include <vector>

#include "player/engine/reader/body_framing.h"
#include "player/engine/reader/response_head.h"

namespace {

using player::reader::ParseResult;
using player::reader::ResponseHeadParser;
namespace head = player::reader::head;

// Stops at the first decision; Done's count of bytes is made an offset in all of `bytes`.
ParseResult parse(std::string_view bytes, const std::vector<std::size_t>& cuts) {
  ResponseHeadParser parser;
  std::size_t from = 0;
  for (std::size_t to : cuts) {
    auto result = parser.feed(bytes.substr(from, to - from));
    if (auto* done = std::get_if<head::Done>(&result)) done->consumed += from;
    if (!std::holds_alternative<head::NeedMore>(result)) return result;
    from = to;
  }
  return head::NeedMore{};
}

bool same(const ParseResult& a, const ParseResult& b) {
  if (a.index() != b.index()) return false;
  if (const auto* bad = std::get_if<head::Bad>(&a)) return bad->why == std::get<head::Bad>(b).why;
  if (const auto* done = std::get_if<head::Done>(&a)) {
    const auto& other = std::get<head::Done>(b);
    return done->consumed == other.consumed && done->head.protocol == other.head.protocol &&
           done->head.status == other.head.status && done->head.reason == other.head.reason &&
           done->head.fields == other.head.fields;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto result = parse(bytes, {size});
  const std::size_t cut = size == 0 ? 0 : (data[0] * 7919u + size) % (size + 1);
  if (!same(result, parse(bytes, {cut, size}))) std::abort();
  if (size <= 4096) {
    std::vector<std::size_t> bytewise(size);
    for (std::size_t i = 0; i < size; ++i)
      bytewise[i] = i + 1;
    if (!same(result, parse(bytes, bytewise))) std::abort();
  }

  if (const auto* done = std::get_if<head::Done>(&result)) {
    if (done->consumed > size || done->head.fields.size() > ResponseHeadParser::kMaxFields)
      std::abort();
    (void)done->head.field("icy-metaint");
    const auto framing = player::reader::framing_of(done->head);
    if (const auto* f = std::get_if<player::reader::BodyFraming>(&framing);
        f && f->kind == player::reader::BodyFraming::Kind::Length && f->length > 0 &&
        !done->head.field("Content-Length"))
      std::abort();
  }
  return 0;
}
