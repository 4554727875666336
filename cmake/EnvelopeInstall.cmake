# What `cmake --install` puts below the prefix:
#   include/envelope/host/, include/envelope/envelope/,  the headers a host compiles against, below
#   include/envelope/module/                             a root of their own (include/envelope)
#   lib/libTovCore.so, lib/<float channel GUID>.so      the host core and the float channel library
#   lib/envelope/modules/<envelope GUID>.so             the envelope module, alone in its folder
#   bin/envhost                                          the host tool
# (include/, lib/ and bin/ stand for CMAKE_INSTALL_INCLUDEDIR, CMAKE_INSTALL_LIBDIR and
# CMAKE_INSTALL_BINDIR. On Windows the DLLs go to bin/ beside envhost.exe, with the compiler's
# runtime DLLs.)

# The host's headers but those inside the host core, and of the envelope's only the public
# headers; the others, internal/ among them, are the module's own.
install(DIRECTORY host/ DESTINATION ${ENVELOPE_INSTALL_INCLUDEDIR}/host COMPONENT Development
  FILES_MATCHING PATTERN "*.h"
  PATTERN "ProjectFileFormat.h" EXCLUDE PATTERN "ProjectFileIO.h" EXCLUDE PATTERN "TemporaryFileRegistry.h" EXCLUDE)
install(FILES envelope/Envelope.h envelope/EnvelopeKey.h
  DESTINATION ${ENVELOPE_INSTALL_INCLUDEDIR}/envelope COMPONENT Development)
install(FILES envelope/interpolation/Interpolation.h envelope/interpolation/InterpolationTypes.h
  envelope/interpolation/SegmentRules.h
  DESTINATION ${ENVELOPE_INSTALL_INCLUDEDIR}/envelope/interpolation COMPONENT Development)
install(FILES module/EnvelopeModule.h DESTINATION ${ENVELOPE_INSTALL_INCLUDEDIR}/module COMPONENT Development)

# Exported for the CMake package (EnvelopePackage.cmake), with the installed headers' folder.
install(TARGETS TovCore FloatChannel EXPORT EnvelopeTargets
  INCLUDES DESTINATION ${ENVELOPE_INSTALL_INCLUDEDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development  # the import libraries of Windows DLLs
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)

# The module's folder lies below the libraries' folder; in the build tree both lie beside the
# tool. The build keeps its own search path ($ORIGIN), and installing writes the installed one.
set_target_properties(EnvelopeModule PROPERTIES
  BUILD_WITH_INSTALL_RPATH OFF BUILD_RPATH_USE_ORIGIN ON BUILD_RPATH "\$ORIGIN"
  INSTALL_RPATH "\$ORIGIN/${ENVELOPE_MODULEDIR_TO_LIBDIR}")
install(TARGETS EnvelopeModule
  LIBRARY DESTINATION ${ENVELOPE_INSTALL_MODULEDIR} COMPONENT Runtime
  RUNTIME DESTINATION ${ENVELOPE_INSTALL_MODULEDIR} COMPONENT Runtime)

if(TARGET envhost)
  set_target_properties(envhost PROPERTIES
    BUILD_WITH_INSTALL_RPATH OFF BUILD_RPATH_USE_ORIGIN ON BUILD_RPATH "\$ORIGIN"
    INSTALL_RPATH "\$ORIGIN/${ENVELOPE_BIN_TO_LIBDIR}")
  install(TARGETS envhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
endif()
