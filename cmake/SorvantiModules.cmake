# Helpers shared by the module folders.

# Every test runs in a test environment of its own (scripts/with-test-env): its own display, sound
# server with its null sink, and session bus. So no test sees another's windows, hears its sound
# or finds a bus name taken, and nothing of them needs a lock.
set(SORVANTI_TEST_ENV ${PROJECT_SOURCE_DIR}/scripts/with-test-env)
# Tests that take fixed ports (the catalogue's 80, 8600, 8080) get a loopback of their own too,
# where the machine lets us make one, so that nothing else on it (another checkout's tests, a
# benchmark) takes their ports.
set(SORVANTI_TEST_ENV_FIXED_PORTS ${SORVANTI_TEST_ENV} --own-network)

# For tests started with ${SORVANTI_TEST_ENV_FIXED_PORTS}: one at a time all the same. Those are
# the tests of the catalogue server, thirteen live MP3 encoders: two of them at once starve a
# two-core machine (a program under test then takes longer than its test waits to start).
function(sorvanti_test_takes_fixed_ports)
  set_property(TEST ${ARGN} APPEND PROPERTY RESOURCE_LOCK sorvanti_catalogue_server)
endfunction()

# sorvanti_test(NAME n LABEL unit|display|e2e SOURCES ... LIBS ... [GTK_MAIN | OWN_MAIN] [SINK]
#               [FIXED_PORTS | OWN_NETWORK] [TIMEOUT s])
# One CTest test per executable: a test binary that starts servers pays for them once.
# GTK_MAIN links a main() that initialises GTK before the tests run (needs a display); OWN_MAIN
# says the test's sources have a main() of their own.
# SINK says the test plays into or records the null sink (its own: nothing to lock).
# FIXED_PORTS: the test listens on fixed ports (see sorvanti_test_takes_fixed_ports).
# OWN_NETWORK: a loopback of its own all the same, for a fixed port of a light server (443):
# nothing to take turns for.
function(sorvanti_test)
  cmake_parse_arguments(T "GTK_MAIN;OWN_MAIN;SINK;FIXED_PORTS;OWN_NETWORK" "NAME;LABEL;TIMEOUT"
                        "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(T_GTK_MAIN)
    target_link_libraries(${T_NAME} PRIVATE sorvanti_test_gtk_main)
  elseif(NOT T_OWN_MAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  if(T_FIXED_PORTS)
    add_test(NAME ${T_NAME} COMMAND ${SORVANTI_TEST_ENV_FIXED_PORTS} $<TARGET_FILE:${T_NAME}>)
    sorvanti_test_takes_fixed_ports(${T_NAME})
  elseif(T_OWN_NETWORK)
    add_test(NAME ${T_NAME} COMMAND ${SORVANTI_TEST_ENV} --own-network $<TARGET_FILE:${T_NAME}>)
  else()
    add_test(NAME ${T_NAME} COMMAND ${SORVANTI_TEST_ENV} $<TARGET_FILE:${T_NAME}>)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
endfunction()
