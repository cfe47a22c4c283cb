// libFuzzer target for the version record, both ways: any bytes either fail cleanly or give a
// record that our writer writes and our reader reads back the same; and any record made of the
// bytes is either refused by the writer or read back the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

#include "resources/version_record.h"

namespace {

void read_then_write(const std::uint8_t* data, std::size_t size) {
  resources::VersionRecord record;
  try {
    record = resources::decode_version_record(std::span(data, size));
  } catch (const resources::MalformedVersionRecord&) {
    return;
  }
  std::vector<std::uint8_t> again;
  try {
    again = resources::encode_version_record(record);
  } catch (const resources::InvalidVersionRecord&) {
    return;  // read, but too big to write again once padded: fine
  }
  if (resources::decode_version_record(again) != record) std::abort();
}

std::u16string text(FuzzedDataProvider& in) {
  const std::string bytes = in.ConsumeRandomLengthString(40);
  std::u16string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    out.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                        static_cast<std::uint8_t>(bytes[i + 1]) << 8));
  return out;
}

void write_then_read(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  resources::VersionRecord record;
  for (auto* version : {&record.fixed.file_version, &record.fixed.product_version})
    for (auto& part : version->parts)
      part = in.ConsumeIntegral<std::uint16_t>();
  record.fixed.flags = in.ConsumeIntegral<std::uint32_t>();
  record.fixed.file_date = in.ConsumeIntegral<std::uint64_t>();
  for (int t = in.ConsumeIntegralInRange(0, 2); t > 0; --t) {
    resources::VersionStringTable table{in.ConsumeBool() ? u"0C0A04B0" : text(in), {}};
    for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n)
      table.strings.push_back(
          {text(in), in.ConsumeBool() ? std::u16string(in.ConsumeIntegral<std::uint16_t>(), u'x')
                                      : text(in)});
    record.string_tables.push_back(std::move(table));
  }
  for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n)
    record.translations.push_back(
        {in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>()});
  std::vector<std::uint8_t> bytes;
  try {
    bytes = resources::encode_version_record(record);
  } catch (const resources::InvalidVersionRecord&) {
    return;
  }
  if (resources::decode_version_record(bytes) != record) std::abort();  // or throws: a crash
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  read_then_write(data, size);
  write_then_read(data, size);
  return 0;
}
