# Programs and DLLs built by mingw-w64 need the compiler's shared runtime beside them: the C++
# library, the unwinder and the thread library. They share that one runtime rather than each
# linking its own static copy, which would put two C++ runtimes on either side of the
# interface between host and module. The build copies the runtime into its output folder and
# an installation beside the installed programs.
if(NOT MINGW)
  return()
endif()

set(ENVELOPE_WINDOWS_RUNTIME)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "the compiler does not find its runtime library ${dll}")
  endif()
  file(REAL_PATH ${path} path)
  file(COPY ${path} DESTINATION ${ENVELOPE_OUTPUT_DIR})
  list(APPEND ENVELOPE_WINDOWS_RUNTIME ${path})
endforeach()
install(FILES ${ENVELOPE_WINDOWS_RUNTIME} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
