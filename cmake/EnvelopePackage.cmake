# The installed CMake package. A host's build finds it with
#   find_package(Envelope 1 CONFIG REQUIRED)
# and gets the imported targets Envelope::TovCore and Envelope::FloatChannel, which carry the
# installed headers' folder, and in Envelope_MODULE the full path of the installed module, to
# load at run time. Every path in the package is relative to the package's own folder, so the
# installed tree can move.
include(CMakePackageConfigHelpers)

# The host's headers use C++17; a host compiling against them needs it too.
set_property(TARGET TovCore FloatChannel APPEND PROPERTY INTERFACE_COMPILE_FEATURES cxx_std_17)

install(EXPORT EnvelopeTargets NAMESPACE Envelope:: FILE EnvelopeTargets.cmake
  DESTINATION ${ENVELOPE_INSTALL_CMAKEDIR} COMPONENT Development)

# The module's file name, as the module's own build names it.
get_target_property(ENVELOPE_MODULE_NAME EnvelopeModule OUTPUT_NAME)
set(ENVELOPE_MODULE_FILE "${ENVELOPE_MODULE_NAME}${CMAKE_SHARED_LIBRARY_SUFFIX}")

configure_package_config_file(cmake/EnvelopeConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/EnvelopeConfig.cmake
  INSTALL_DESTINATION ${ENVELOPE_INSTALL_CMAKEDIR}
  PATH_VARS ENVELOPE_INSTALL_MODULEDIR)
# A host asks for a major version; the major version changes whenever the binary interface does.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/EnvelopeConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/EnvelopeConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/EnvelopeConfigVersion.cmake
  DESTINATION ${ENVELOPE_INSTALL_CMAKEDIR} COMPONENT Development)
