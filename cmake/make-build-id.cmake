# Run at build time (cmake -P) by app/CMakeLists.txt: writes a header naming the build, a digest
# of the files listed in INPUTS_FILE (what the program and its browser module are made of). The
# header is rewritten only when the digest changes, so an unchanged build recompiles nothing.
file(STRINGS ${INPUTS_FILE} inputs)
set(digests "")
foreach(input IN LISTS inputs)
  file(SHA256 ${input} digest)
  string(APPEND digests "${digest}\n")
endforeach()
string(SHA256 build_id "${digests}")
string(SUBSTRING ${build_id} 0 32 build_id)
set(text "// Generated at build time from what the program and its browser module are made of.
#pragma once

// The same in the program and in the browser module of one build, and only there.
inline constexpr char kSorvantiBuildId[] = \"${build_id}\";
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
