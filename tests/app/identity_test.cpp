// The identity the built program carries, read back from the program file with the standard
// `gresource` tool, as anyone can.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/project.h"
#include "resources/icon_group.h"
#include "resources/resources.h"
#include "resources/version_record.h"
#include "station_panel/form1_design.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What `gresource extract` prints for a path in the program's bundle.
Bytes extract(const std::string& path) {
  // Both paths are put in single quotes for the shell, so neither may itself contain a single
  // quote.
  const std::string command = "gresource extract '" SORVANTI_PROGRAM "' '" + path + "'";
  // pclose as deleter closes the pipe if an exception leaves early; the normal path releases it
  // below to read the exit status.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  Bytes out;
  std::uint8_t buffer[4096];
  // Reads in 4096-byte chunks until fread returns 0, which covers both end of output and a read
  // error.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    out.insert(out.end(), buffer, buffer + n);
  // A nonzero status, such as gresource failing to find the path, throws instead of returning
  // partial bytes.
  if (pclose(pipe.release()) != 0) throw std::runtime_error(command + " failed");
  return out;
}

// A file that cannot be opened yields an empty vector, which then fails the comparison instead of
// throwing.
Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Identity, TheVersionRecordSaysWhoTheProgramIs) {
  const Bytes bytes = extract("/sorvanti/identity/version_info.bin");
  // Bytes the reader rejects throw MalformedVersionRecord, which fails the test before any field
  // is checked.
  const auto record = resources::decode_version_record(bytes);

  const resources::FourPartVersion one{{1, 0, 0, 0}};
  EXPECT_EQ(record.fixed.file_version, one);
  EXPECT_EQ(record.fixed.product_version, one);
  EXPECT_EQ(record.fixed.flags_mask, 0u);
  EXPECT_EQ(record.fixed.flags, 0u);
  // 4 and 1 are also the FixedVersionInfo defaults.
  EXPECT_EQ(record.fixed.operating_system, 4u);
  EXPECT_EQ(record.fixed.file_type, 1u);
  EXPECT_EQ(record.fixed.file_subtype, 0u);
  EXPECT_EQ(record.fixed.file_date, 0u);

  // ASSERT rather than EXPECT, since the lines below read index 0.
  ASSERT_EQ(record.string_tables.size(), 1u);
  EXPECT_EQ(record.string_tables[0].key, u"0C0A04B0");
  // Order matters: strings are kept in record order and vector equality compares element by
  // element.
  const std::vector<resources::VersionString> strings = {
      {u"CompanyName", u"Proyecto Sorvanti"}, {u"LegalCopyright", u"Los autores de Sorvanti"},
      {u"ProductName", u"Sorvanti"},          {u"FileVersion", u"1.00"},
      {u"ProductVersion", u"1.00"},           {u"InternalName", u"sorvanti"},
      {u"OriginalFilename", u"sorvanti.exe"},
  };
  EXPECT_EQ(record.string_tables[0].strings, strings);
  ASSERT_EQ(record.translations.size(), 1u);
  EXPECT_EQ(record.translations[0].language, 0x0C0A);
  EXPECT_EQ(record.translations[0].code_page, 1200);

  // Byte for byte what a standard resource compiler makes of the same record.
  EXPECT_EQ(bytes, read_file(SORVANTI_FIXTURES "/version_info.bin"));
}

// The settings repeat the version record's strings, so a change to one must be made in the other.
TEST(Identity, TheProjectSettingsAgreeWithTheVersionRecord) {
  const auto settings = app::project_settings();
  const auto& id = settings.identity;
  EXPECT_EQ(id.application_id, "org.sorvanti.Sorvanti");
  EXPECT_EQ(id.version, "1.0.0.0");
  EXPECT_EQ(id.version_text, "1.00");
  EXPECT_EQ(id.company, "Proyecto Sorvanti");
  EXPECT_EQ(id.copyright, "Los autores de Sorvanti");
  EXPECT_EQ(id.internal_name, "sorvanti");
  EXPECT_EQ(id.original_filename, "sorvanti.exe");
  EXPECT_EQ(settings.startup_form, "Form1");
  std::vector<std::string> designs;
  for (const auto& form : settings.forms)
    designs.push_back(form.name);
  EXPECT_EQ(designs, (std::vector<std::string>{"Form1", "Navegador1", "Navegador"}));
  EXPECT_EQ(settings.component_libraries,
            (std::vector<std::string>{"WMPLibCtl.WindowsMediaPlayer", "SHDocVwCtl.WebBrowser",
                                      "ComctlLib.ImageList"}));
}

TEST(Identity, TheIconGroupIsTheMainWindowsIconImageForImage) {
  const Bytes group = extract("/sorvanti/identity/icon_group.bin");
  // 6 + 4 * 14 = 62 bytes, matching the four entries expected below.
  EXPECT_EQ(group.size(), 6 + 4 * 14u);
  const auto entries = resources::decode_icon_group(group);
  struct Expected {
    std::uint16_t id;
    int size, colour_count, bits;
    std::uint32_t bytes;
  };
  // 16 x 16 before 32 x 32; 16 colours before 256 (stored as 0) at each size.
  const std::vector<Expected> expected = {{30001, 16, 16, 4, 296},
                                          {30002, 16, 0, 8, 1384},
                                          {30003, 32, 16, 4, 744},
                                          {30004, 32, 0, 8, 2216}};
  // Stops before the loop if the counts differ, so expected[i] is never read past its end.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].id, expected[i].id);
    EXPECT_EQ(entries[i].width, expected[i].size);
    EXPECT_EQ(entries[i].height, expected[i].size);
    EXPECT_EQ(entries[i].colour_count, expected[i].colour_count);
    EXPECT_EQ(entries[i].bits_per_pixel, expected[i].bits);
    EXPECT_EQ(entries[i].byte_count, expected[i].bytes);
  }
  // Put back together, group and images are the main window's icon file, every byte of it.
  const std::string main_window_icon = station_panel::form1_design().icon;
  // The lookup extracts each image by id: 30001 is read from /sorvanti/identity/icons/30001.bin.
  EXPECT_EQ(resources::join_icon_group(group,
                                       [](std::uint16_t id) {
                                         return extract("/sorvanti/identity/icons/" +
                                                        std::to_string(id) + ".bin");
                                       }),
            extract(main_window_icon));
}

// The launcher's icons are the group's 256-colour images, pixel for pixel, transparency kept.
TEST(Identity, TheDesktopIconsAreTheIconGroupsImages) {
  const auto images = resources::program_icon_images();
  ASSERT_EQ(images.size(), 4u);
  // Indices 1 and 3 pick the 256-colour images in the group order checked above: 30002 at 16 x 16,
  // 30004 at 32 x 32.
  const std::vector<std::pair<const char*, Glib::RefPtr<Gdk::Pixbuf>>> icons = {
      {SORVANTI_DESKTOP_ICON_16, images[1]}, {SORVANTI_DESKTOP_ICON_32, images[3]}};
  for (const auto& [path, image] : icons) {
    SCOPED_TRACE(path);
    const auto png = Gdk::Pixbuf::create_from_file(path);
    ASSERT_EQ(png->get_width(), image->get_width());
    ASSERT_EQ(png->get_height(), image->get_height());
    // The row comparison below spans 4 bytes per pixel, so both images must carry alpha.
    ASSERT_TRUE(png->get_has_alpha());
    for (int y = 0; y < png->get_height(); ++y) {
      // Each row is found through its own image's rowstride, which may include padding past width
      // times 4.
      const guint8* a = png->get_pixels() + y * png->get_rowstride();
      const guint8* b = image->get_pixels() + y * image->get_rowstride();
      EXPECT_TRUE(std::equal(a, a + 4 * png->get_width(), b)) << "row " << y;
    }
  }
}

}  // namespace
