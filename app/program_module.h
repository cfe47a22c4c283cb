#pragma once

#include <string>

namespace app {

// The program's own modules: parts that it opens when they are first needed, rather than
// loading their libraries before its window shows. Each lies at a place fixed relative to the
// program and carries the build it belongs to.

// Where the module `file` (a path relative to the program's folder) lies, found from the
// program's own file as `program_link` names it; run-time error 339 if that cannot be read.
std::string module_path(const std::string& file, const char* program_link = "/proc/self/exe");

// Opens the module at `path` for good and gives what its symbol `maker_symbol` holds (a
// function pointer, by the module's own declaration); error 339 if it cannot be opened, does
// not have that symbol, or its `build_symbol` names another build than this program's.
const void* open_module(const std::string& path, const char* build_symbol,
                        const char* maker_symbol);

template <typename Maker>
Maker open_module_maker(const std::string& path, const char* build_symbol,
                        const char* maker_symbol) {
  return *static_cast<const Maker*>(open_module(path, build_symbol, maker_symbol));
}

}  // namespace app
