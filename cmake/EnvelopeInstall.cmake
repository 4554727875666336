# What `cmake --install` puts below the prefix:
#   include/host/, include/envelope/, include/module/   the headers a host compiles against
#   lib/libTovCore.so, lib/<float channel GUID>.so      the host core and the float channel library
#   lib/envelope/modules/<envelope GUID>.so             the envelope module, alone in its folder
#   bin/envhost                                          the host tool
# (lib/ and bin/ stand for CMAKE_INSTALL_LIBDIR and CMAKE_INSTALL_BINDIR.)

# The host's headers, and of the envelope's only the public header and those it includes; the
# other headers of envelope/ are the module's own.
install(DIRECTORY host/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/host COMPONENT Development
  FILES_MATCHING PATTERN "*.h")
install(FILES envelope/Envelope.h envelope/EnvelopeExport.h envelope/EnvelopeKey.h envelope/FrameCache.h envelope/SlotPool.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/envelope COMPONENT Development)
install(FILES envelope/interpolation/Interpolation.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/envelope/interpolation COMPONENT Development)
install(FILES module/EnvelopeModule.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/module COMPONENT Development)

# Exported for the CMake package (EnvelopePackage.cmake), with the installed headers' folder.
install(TARGETS TovCore FloatChannel EXPORT EnvelopeTargets
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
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
