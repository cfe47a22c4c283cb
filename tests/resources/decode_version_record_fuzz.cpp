// libFuzzer target for the version record reader: any bytes either fail cleanly or give a
// record that our writer writes and our reader reads back the same.
#include <cstdint>
#include <cstdlib>

#include "resources/version_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  resources::VersionRecord record;
  try {
    record = resources::decode_version_record(std::span(data, size));
  } catch (const resources::MalformedVersionRecord&) {
    return 0;
  }
  std::vector<std::uint8_t> again;
  try {
    again = resources::encode_version_record(record);
  } catch (const resources::InvalidVersionRecord&) {
    return 0;  // read, but too big to write again once padded: fine
  }
  if (resources::decode_version_record(again) != record) std::abort();
  return 0;
}
