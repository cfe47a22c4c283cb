# Helpers shared by the module folders.

# sorvanti_test(NAME n LABEL unit|display|e2e SOURCES ... LIBS ... [GTK_MAIN] [SINK] [TIMEOUT s])
# One CTest test per executable: a test binary that starts servers pays for them once.
# GTK_MAIN links a main() that initialises GTK before the tests run (needs a display).
# SINK: the test plays into or records the test sound server's one null sink (see
# sorvanti_test_uses_sink).
function(sorvanti_test)
  cmake_parse_arguments(T "GTK_MAIN;SINK" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(T_GTK_MAIN)
    target_link_libraries(${T_NAME} PRIVATE sorvanti_test_gtk_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
  if(T_SINK)
    sorvanti_test_uses_sink(${T_NAME})
  endif()
endfunction()

# Tests of one run share one null sink: one that records it would hear another's sound, so
# every test that plays into it or records it holds it alone.
function(sorvanti_test_uses_sink)
  set_property(TEST ${ARGN} APPEND PROPERTY RESOURCE_LOCK sorvanti_test_sink)
endfunction()
