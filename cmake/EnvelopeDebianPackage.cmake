# A Debian package of the installed files, made in the build folder with `cpack -G DEB`. It
# installs below /usr: /usr/bin/envhost, the libraries, the module folder, the headers and the
# CMake package. The package's dependencies are worked out from the libraries the programs
# and libraries link (dpkg-shlibdeps).
set(ENVELOPE_PACKAGE_MAINTAINER "Envelope maintainers <envelope@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME envelope)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Envelope channel module with its host core and the envhost tool")
# The long description, in lines of Debian's width.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "The envelope module adds a keyframed curve channel of constant, linear and Hermite"
  "segments to a host built from channels. The package holds the module, the host core and"
  "the float channel library, their headers and CMake package, and envhost, a stand-alone"
  "host tool that evaluates, plots, saves and inspects curves.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ENVELOPE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without dpkg-shlibdeps (package dpkg-dev) CPack works out no dependencies; name the runtime
# libraries that the programs and libraries link.
find_program(ENVELOPE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT ENVELOPE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

include(CPack)
