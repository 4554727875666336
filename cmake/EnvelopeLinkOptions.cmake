# envelope_link_fully_resolved(TARGET): the shared library TARGET resolves every symbol when it
# is linked rather than when it is loaded. ELF linkers need -z defs for that; a Windows DLL is
# always linked so (and the mingw linker knows no -z). Sanitizer builds skip it: their runtime
# is linked into programs only.
include(CheckLinkerFlag)
check_linker_flag(CXX -Wl,-z,defs ENVELOPE_LINKER_HAS_Z_DEFS)

function(envelope_link_fully_resolved target)
  if(ENVELOPE_LINKER_HAS_Z_DEFS AND NOT ENVELOPE_SANITIZED)
    target_link_options(${target} PRIVATE -Wl,-z,defs)
  endif()
endfunction()
