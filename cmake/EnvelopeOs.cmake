# The operating system the build is for, chosen once: ENVELOPE_OS names the system files of
# os/ (os/*Linux.cpp, os/*Windows.cpp) and of the tests that one system alone has.
if(WIN32)
  set(ENVELOPE_OS Windows)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(ENVELOPE_OS Linux)
else()
  message(FATAL_ERROR "There is no OS layer for ${CMAKE_SYSTEM_NAME}: os/ has Linux and Windows")
endif()
