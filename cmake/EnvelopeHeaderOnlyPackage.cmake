# envelope_find_header_only_package(PACKAGE TARGET FOLDER): finds a header-only package's
# CMake package, whose imported TARGET brings the include folder holding FOLDER.
#
# A cross build has no copy of the package for its target, so it finds the build machine's and
# stages the package's FOLDER into the build tree, then points TARGET there. Pointing at the
# build machine's include folder instead would put its C library's headers before the
# target's.
function(envelope_find_header_only_package package target folder)
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(${package} CONFIG REQUIRED)
    return()
  endif()
  find_package(${package} CONFIG REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  get_target_property(include_dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  foreach(dir IN LISTS include_dirs)
    if(IS_DIRECTORY ${dir}/${folder})
      set(staged ${CMAKE_BINARY_DIR}/staged-headers/${package})
      file(COPY ${dir}/${folder} DESTINATION ${staged})
      set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${staged})
      message(STATUS "${package}: headers staged for the target from ${dir}/${folder}")
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${package}: no folder ${folder} in its include folders '${include_dirs}'")
endfunction()
