# GoogleTest and GoogleMock as GTest::gtest, GTest::gtest_main, GTest::gmock and
# GTest::gmock_main. A native build uses the installed package. A cross build has none for its
# target and builds them from Debian's sources (package googletest), which define the same
# names, with their own warning flags rather than the project's.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  return()
endif()

set(ENVELOPE_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources, built for a cross build's target")
if(NOT EXISTS ${ENVELOPE_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in '${ENVELOPE_GOOGLETEST_SOURCE_DIR}' (install the package googletest, "
                      "or set ENVELOPE_GOOGLETEST_SOURCE_DIR)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF)
# The project's warnings and -Werror are for its own code.
get_directory_property(envelope_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
add_subdirectory(${ENVELOPE_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${envelope_compile_options}")
include(GoogleTest)

# The test programs of a cross build run under the emulator (Wine): their tests are listed when
# CTest runs, not after each build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
