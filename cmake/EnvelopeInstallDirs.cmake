# Where an installation puts its files, below the install prefix: the standard folders of
# GNUInstallDirs, and a folder of the module's own that holds nothing but channel modules, as a
# host's module folder does. The folders stay relative to the prefix, so an installed tree can
# be moved as a whole; the programs and libraries find one another through $ORIGIN.
include(GNUInstallDirs)

set(ENVELOPE_INSTALL_MODULEDIR "${CMAKE_INSTALL_LIBDIR}/envelope/modules"
    CACHE STRING "Folder of the installed envelope module, relative to the install prefix")
set(ENVELOPE_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Envelope"
    CACHE STRING "Folder of the installed CMake package files, relative to the install prefix")

foreach(folder CMAKE_INSTALL_BINDIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR ENVELOPE_INSTALL_MODULEDIR
               ENVELOPE_INSTALL_CMAKEDIR)
  if(IS_ABSOLUTE "${${folder}}")
    message(FATAL_ERROR "${folder} must be relative to the install prefix, so that the installed tree can move")
  endif()
endforeach()

# The paths from one installed folder to another, for $ORIGIN-based search paths and for the
# tool's module folder. Any root serves: the folders are relative to the same prefix.
file(RELATIVE_PATH ENVELOPE_BIN_TO_LIBDIR /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH ENVELOPE_BIN_TO_MODULEDIR /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${ENVELOPE_INSTALL_MODULEDIR})
file(RELATIVE_PATH ENVELOPE_MODULEDIR_TO_LIBDIR /prefix/${ENVELOPE_INSTALL_MODULEDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
foreach(path ENVELOPE_BIN_TO_LIBDIR ENVELOPE_BIN_TO_MODULEDIR ENVELOPE_MODULEDIR_TO_LIBDIR)
  string(REGEX REPLACE "/$" "" ${path} "${${path}}")
endforeach()
