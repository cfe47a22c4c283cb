# The asan preset's build (SORVANTI_SANITIZE=ON): AddressSanitizer with leak checking and
# UndefinedBehaviorSanitizer on all our code; undefined behaviour ends the program. What the
# tests need at run time (leak suppressions, GLib's allocator) is in the asan preset's
# environment and explained in tests/sanitizers/lsan.supp.

option(SORVANTI_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(SORVANTI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # GLib's gmodule links every program with --export-dynamic, so the toolkit's libraries bind
  # to our programs' copies of libstdc++'s inline functions. WebKit's JavaScript engine, built
  # without RTTI, then releases its own shared_ptrs through our instrumented copy, whose vptr
  # check cannot read their type and stops the program. Inline functions stay in each program.
  add_compile_options(-fvisibility-inlines-hidden)
endif()
