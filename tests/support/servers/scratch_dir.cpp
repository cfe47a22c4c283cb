/*
 * Owns a uniquely named folder under /tmp made by mkdtemp, and writes, reads and names files
 * relative to it. The destructor removes the whole tree and passes an error_code, so a failed
 * removal does not throw.
 */
#include "tests/support/servers/scratch_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

ScratchDir::ScratchDir(std::string_view prefix) {
  // mkdtemp replaces the six X's in place, so path_ takes the pattern after the call.
  std::string pattern = "/tmp/" + std::string(prefix) + ".XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("ScratchDir: cannot make " + pattern);
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void ScratchDir::write(std::string_view name, std::string_view text) const {
  const std::filesystem::path where = file(name);
  std::filesystem::create_directories(where.parent_path());
  std::ofstream out(where, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("ScratchDir: cannot write " + where.string());
}

std::string ScratchDir::read(std::string_view name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testsupport
