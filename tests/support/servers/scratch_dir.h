#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// A folder of a test server's own under /tmp (its configuration, logs, files), removed with
// everything in it when the owner goes.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix);  // throws if it cannot be made
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(std::string_view name) const;

  // Writes `text` to the file `name` in it (folders on the way are made); throws on failure.
  void write(std::string_view name, std::string_view text) const;
  // The whole file `name` in it; empty if it is not there (yet).
  std::string read(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace testsupport
