# Installs the build into a staging prefix and uses it as a host vendor does: checks that the
# installed tree is complete and names no folder of the build machine, builds and runs the
# out-of-tree host of examples/host against it, then moves the prefix elsewhere and runs the
# installed envhost there, with no environment setting, against the build tree's answers.
# Run with cmake -P; tests/install/CMakeLists.txt gives the variables.
include(${CMAKE_CURRENT_LIST_DIR}/TestSteps.cmake)

# Nothing may point the programs at the build tree or at a module folder.
unset(ENV{ENVHOST_MODULES})
unset(ENV{LD_LIBRARY_PATH})

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(STAGE ${WORK}/stage)
# Stripped, as the Debian package is: debug information names the source files' folders.
run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE} --strip)

# ---- The installed tree ----------------------------------------------------------------------
foreach(file ${BINDIR}/envhost ${LIBDIR}/${CORE_FILE} ${LIBDIR}/${FLOAT_FILE} ${MODULEDIR}/${MODULE_FILE}
             ${INCLUDEDIR}/envelope/Envelope.h ${INCLUDEDIR}/envelope/interpolation/Interpolation.h
             ${INCLUDEDIR}/module/EnvelopeModule.h ${INCLUDEDIR}/host/Tov_Channel.h
             ${CMAKEDIR}/EnvelopeConfig.cmake ${CMAKEDIR}/EnvelopeConfigVersion.cmake ${CMAKEDIR}/EnvelopeTargets.cmake)
  if(NOT EXISTS ${STAGE}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB in_module_folder RELATIVE ${STAGE}/${MODULEDIR} ${STAGE}/${MODULEDIR}/*)
if(NOT in_module_folder STREQUAL MODULE_FILE)
  message(FATAL_ERROR "the module folder holds '${in_module_folder}', not the module alone")
endif()

# The headers stand below a root of their own, with nothing of theirs beside it: a folder
# named host/ or module/ directly in the include folder could be another package's.
file(GLOB in_include_folder RELATIVE ${STAGE}/${INCLUDEROOT} ${STAGE}/${INCLUDEROOT}/*)
file(RELATIVE_PATH own_root ${STAGE}/${INCLUDEROOT} ${STAGE}/${INCLUDEDIR})
if(NOT in_include_folder STREQUAL own_root)
  message(FATAL_ERROR "the include folder holds '${in_include_folder}', not the headers' root ${own_root} alone")
endif()

# Every header that an installed header includes is installed too, and none of the host
# core's own headers.
file(GLOB_RECURSE headers RELATIVE ${STAGE}/${INCLUDEDIR} ${STAGE}/${INCLUDEDIR}/*.h)
foreach(header ${headers})
  file(STRINGS ${STAGE}/${INCLUDEDIR}/${header} includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    if(NOT EXISTS ${STAGE}/${INCLUDEDIR}/${included})
      message(FATAL_ERROR "${header} includes ${included}, which is not installed")
    endif()
  endforeach()
endforeach()
foreach(internal host/ProjectFileFormat.h host/ProjectFileIO.h host/TemporaryFileRegistry.h)
  if(EXISTS ${STAGE}/${INCLUDEDIR}/${internal})
    message(FATAL_ERROR "installed the host core's own header ${internal}")
  endif()
endforeach()

# No installed file names the source or build folder. A sanitizer build's programs and
# libraries carry their source files' paths for its reports; of those only the text files are
# read, and the move below shows that the programs and libraries need no folder of the build.
file(GLOB_RECURSE installed ${STAGE}/*)
foreach(file ${installed})
  file(READ ${file} magic LIMIT 4 HEX)
  if(SANITIZED AND magic STREQUAL "7f454c46")
    continue()
  endif()
  file(STRINGS ${file} strings)
  foreach(folder ${SOURCE_DIR} ${BUILD_DIR})
    string(FIND "${strings}" "${folder}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${file} names the build machine's folder ${folder}")
    endif()
  endforeach()
endforeach()

# ---- The out-of-tree host --------------------------------------------------------------------
set(EXAMPLE ${WORK}/example-host)
run(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/host -B ${EXAMPLE} -G ${GENERATOR}
  -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_FLAGS=${CXX_FLAGS}
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_PREFIX_PATH=${STAGE})
run(COMMAND ${CMAKE_COMMAND} --build ${EXAMPLE})
run(COMMAND ${EXAMPLE}/envelope_host OUTPUT answer)
expect_in("${answer}" "the example host's output" "module ${STAGE}/${MODULEDIR}/${MODULE_FILE}\n")
expect_in("${answer}" "the example host's output" "every value as expected\n")

# ---- The installed envhost, moved --------------------------------------------------------------
set(MOVED ${WORK}/elsewhere/envelope)
file(COPY ${STAGE}/ DESTINATION ${MOVED})
file(REMOVE_RECURSE ${STAGE})
set(ENVHOST ${MOVED}/${BINDIR}/envhost)

run(COMMAND ${ENVHOST} modules OUTPUT listing)
file(REAL_PATH ${MOVED}/${MODULEDIR} module_folder)
expect_in("${listing}" "envhost modules" "modules in ${module_folder}:\n  ${MODULE_FILE}: registered")

set(curve ${SOURCE_DIR}/examples/demo-curve.json)
set(times -5 0 2.5 7.3 15 25 33.3 50 99.9 105)
run(COMMAND ${BUILT_ENVHOST} eval ${curve} ${times} OUTPUT expected)
run(COMMAND ${ENVHOST} eval ${curve} ${times} OUTPUT answered)
if(NOT answered STREQUAL expected)
  message(FATAL_ERROR "the moved envhost answers\n${answered}\nthe build tree's\n${expected}")
endif()

run(COMMAND ${ENVHOST} demo -o ${WORK}/demo OUTPUT demo)
expect_in("${demo}" "envhost demo" "all three agree bit for bit")
