# The operating system the build is for, chosen once: ENVELOPE_OS names the system files of
# os/ (os/*Linux.cpp, os/*Windows.cpp) and of the tests that one system alone has. The
# WebAssembly build's C library (emscripten's) offers Linux's calls but has no shared libraries
# to load: ENVELOPE_OS_SHARED_LIBRARIES says whether the system has them.
set(ENVELOPE_OS_SHARED_LIBRARIES ON)
if(WIN32)
  set(ENVELOPE_OS Windows)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(ENVELOPE_OS Linux)
elseif(EMSCRIPTEN)
  set(ENVELOPE_OS Linux)
  set(ENVELOPE_OS_SHARED_LIBRARIES OFF)
else()
  message(FATAL_ERROR "There is no OS layer for ${CMAKE_SYSTEM_NAME}: os/ has Linux and Windows")
endif()
