# Include folders of their own for the targets of the layers, in place of one include root for
# the whole tree. A target's folder, in the build tree, holds links to the source folders (or
# headers) whose headers it shows; a target then sees its own headers and those of the targets
# it links, and no others. Includes keep their paths from the tree's root ("host/Export.h").
# What each layer may include, header by header, is the include rules' test's (tests/layers).
#
#   envelope_include_folder(TARGET PUBLIC|PRIVATE|INTERFACE PATH...)
#
# PATH: a folder or a header, relative to the source tree.
function(envelope_include_folder target scope)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(path ${ARGN})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
      message(FATAL_ERROR "envelope_include_folder(${target}): no ${path} in the source tree")
    endif()
    if(NOT IS_SYMLINK ${root}/${path})
      get_filename_component(parent ${root}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${root}>)
endfunction()
