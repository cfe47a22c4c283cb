# libFuzzer targets for every reader of bytes that come from outside the program.
#
# They are built by the `fuzz` preset only (clang, SORVANTI_FUZZ=ON): that preset compiles
# everything with -fsanitize=fuzzer-no-link,address,undefined, and each target adds the fuzzer's
# own main() at link time. `cmake --build --preset fuzz` builds just them (target
# sorvanti_fuzz_targets); scripts/fuzz runs each for a bounded number of inputs over a copy of
# its seed corpus.

option(SORVANTI_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(SORVANTI_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SORVANTI_FUZZ needs clang (libFuzzer); use the fuzz preset")
  endif()
  add_custom_target(sorvanti_fuzz_targets)
endif()

# sorvanti_fuzz_target(NAME n SOURCES ... LIBS ... CORPUS dir)
# SOURCES hold LLVMFuzzerTestOneInput; LIBS the reader's own small library. CORPUS is the committed seed corpus (relative to the calling folder).
# Each target leaves build-dir/fuzz/<n>.target: its binary on the first line, its corpus on
# the second, which is how scripts/fuzz finds them all.
function(sorvanti_fuzz_target)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_NAME OR NOT F_SOURCES OR NOT F_CORPUS)
    message(FATAL_ERROR "sorvanti_fuzz_target: NAME, SOURCES and CORPUS are required")
  endif()
  get_filename_component(corpus ${F_CORPUS} ABSOLUTE)
  file(GLOB seeds ${corpus}/*)
  if(NOT seeds)
    message(FATAL_ERROR "sorvanti_fuzz_target(${F_NAME}): no seeds in ${corpus}")
  endif()
  if(NOT SORVANTI_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_include_directories(${F_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  add_dependencies(sorvanti_fuzz_targets ${F_NAME})
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/fuzz/${F_NAME}.target
       CONTENT "$<TARGET_FILE:${F_NAME}>\n${corpus}\n")
endfunction()
