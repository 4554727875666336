# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix, whose
# posix thread model gives std::thread and std::mutex). The programs run on the build machine
# under Wine (wine64), which CTest uses as the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ENVELOPE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ENVELOPE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ENVELOPE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ENVELOPE_MINGW_TRIPLET}-windres)

# Target libraries and headers come from the toolchain's own tree only; build tools from the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ENVELOPE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's wine64 puts its loader outside the search path. The programs run in a Wine prefix of
# the build folder's own, so that test runs neither use nor change the user's.
find_program(ENVELOPE_WINE NAMES wine64 wine HINTS /usr/lib/wine)
if(ENVELOPE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all
                                    ${ENVELOPE_WINE})
endif()
