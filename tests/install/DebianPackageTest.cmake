# Makes the Debian package with CPack as a packager does, and checks it: its name, version and
# dependencies; that it holds below /usr exactly the files that an installation holds below its
# prefix; and that its envhost, unpacked anywhere, runs the demo.
# Run with cmake -P; tests/install/CMakeLists.txt gives the variables.
include(${CMAKE_CURRENT_LIST_DIR}/TestSteps.cmake)
unset(ENV{ENVHOST_MODULES})
unset(ENV{LD_LIBRARY_PATH})

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK}/package)
file(GLOB packages ${WORK}/package/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages, not one: ${packages}")
endif()

run(COMMAND ${DPKG_DEB} --field ${packages} Package Version Depends OUTPUT fields)
expect_in("${fields}" "the package's control fields" "Package: envelope\n")
expect_in("${fields}" "the package's control fields" "Version: ${VERSION}\n")
expect_in("${fields}" "the package's control fields" "libstdc++6")

# The package's files against those of an installation.
run(COMMAND ${DPKG_DEB} --extract ${packages} ${WORK}/root)
run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/stage)
file(GLOB_RECURSE packaged RELATIVE ${WORK}/root/usr ${WORK}/root/usr/*)
file(GLOB_RECURSE installed RELATIVE ${WORK}/stage ${WORK}/stage/*)
file(GLOB_RECURSE outside RELATIVE ${WORK}/root ${WORK}/root/*)
list(FILTER outside EXCLUDE REGEX "^usr/")
if(NOT packaged STREQUAL installed OR outside)
  message(FATAL_ERROR "the package holds\n${packaged}\n${outside}\nan installation\n${installed}")
endif()

run(COMMAND ${WORK}/root/usr/${BINDIR}/envhost demo -o ${WORK}/demo OUTPUT demo)
expect_in("${demo}" "envhost demo" "loaded ${MODULE_FILE} from ")
expect_in("${demo}" "envhost demo" "all three agree bit for bit")
