// Writes the program's identity records, which the build embeds beside its pictures:
//   make_identity APPLICATION_ICON_FILE OUTPUT_FOLDER
// OUTPUT_FOLDER/identity/ then holds version_info.bin (the version record, resource type 16,
// identifier 1, Spanish (Spain)), icon_group.bin (type 14, identifier 1) and icons/NNNNN.bin
// (type 3, identifiers 30001 on), the images cut unchanged from the main window's icon file.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "app/identity.h"
#include "resources/icon_group.h"
#include "resources/version_record.h"

namespace {

namespace fs = std::filesystem;
namespace id = app::identity;

constexpr std::uint16_t kFirstIconId = 30001;
constexpr std::uint16_t kSpanishSpain = 0x0C0A;
constexpr std::uint16_t kUtf16CodePage = 1200;

resources::VersionRecord version_record() {
  const resources::FourPartVersion version{
      {id::kVersionParts[0], id::kVersionParts[1], id::kVersionParts[2], id::kVersionParts[3]}};
  resources::VersionRecord record;
  record.fixed.file_version = version;
  record.fixed.product_version = version;
  // Language and code page in hex: the table is Spanish (Spain) in UTF-16.
  record.string_tables.push_back(
      {u"0C0A04B0",
       {
           {u"CompanyName", std::u16string(id::kCompanyNameUtf16)},
           {u"LegalCopyright", std::u16string(id::kLegalCopyrightUtf16)},
           {u"ProductName", std::u16string(id::kProductNameUtf16)},
           {u"FileVersion", std::u16string(id::kVersionTextUtf16)},
           {u"ProductVersion", std::u16string(id::kVersionTextUtf16)},
           {u"InternalName", std::u16string(id::kInternalNameUtf16)},
           {u"OriginalFilename", std::u16string(id::kOriginalFilenameUtf16)},
       }});
  record.translations.push_back({kSpanishSpain, kUtf16CodePage});
  return record;
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_identity APPLICATION_ICON_FILE OUTPUT_FOLDER\n";
    return 2;
  }
  try {
    const fs::path folder = fs::path(argv[2]) / "identity";
    write_file(folder / "version_info.bin", resources::encode_version_record(version_record()));
    const auto icons = resources::split_icon_file(read_file(argv[1]), kFirstIconId);
    write_file(folder / "icon_group.bin", icons.group);
    for (const auto& icon : icons.icons)
      write_file(folder / "icons" / (std::to_string(icon.id) + ".bin"), icon.bytes);
  } catch (const std::exception& e) {
    std::cerr << "make_identity: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
