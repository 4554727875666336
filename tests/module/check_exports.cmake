# Checks the module's export table: the entry points under their plain names, and otherwise
# only the four classes that a host may derive from (members, virtual tables, type
# information; module/exports.map says why). The table must be exactly the list in
# module/exports.def, on every platform: on Windows that list is what the linker exports, and
# on ELF platforms it holds the version script's result, so that the two cannot drift apart.
# That these exports suffice for a deriving host is held by module_derived_tests, which links
# the module.
#
# -DMODULE=file -DLIST=exports.def, and -DNM=nm for an ELF module or -DOBJDUMP=objdump for a
# Windows DLL.
cmake_minimum_required(VERSION 3.25)

if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  # The names follow "[Ordinal/Name Pointer] Table", one a line: "\t[   0] GetType".
  string(REGEX REPLACE "^.*\\[Ordinal/Name Pointer\\] Table\n" "" names "${table}")
  string(REGEX REPLACE "\n\n.*$" "" names "${names}")
  string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" lines "${names}")
  list(TRANSFORM lines REPLACE "^\t\\[ *[0-9]+\\] " "")
else()
  execute_process(COMMAND ${NM} -D --defined-only ${MODULE} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  string(REPLACE "\n" ";" lines "${table}")
  # Version nodes are absolute symbols, no code or data.
  list(FILTER lines EXCLUDE REGEX " A ")
  list(FILTER lines EXCLUDE REGEX "^$")
  foreach(entry GetType InitDLL)
    if(NOT table MATCHES "[0-9a-f]+ T ${entry}\n")
      message(FATAL_ERROR "the module does not export ${entry} as code under its plain name")
    endif()
  endforeach()
  list(TRANSFORM lines REPLACE "^[0-9a-f]* *[A-Za-z] " "")
endif()
if(failed)
  message(FATAL_ERROR "cannot read the export table of ${MODULE}")
endif()
list(SORT lines)

file(STRINGS ${LIST} listed REGEX "^    [A-Za-z_]")
list(TRANSFORM listed REPLACE "^ +([^ ]+).*$" "\\1")
list(SORT listed)

foreach(name IN LISTS lines listed)
  if(NOT name MATCHES "^(GetType|InitDLL)$"
     AND NOT name MATCHES "^_Z(N|NK|TV|TI|TS)(19Kel_EnvelopeChannel|13Interpolation|16LinInterpolation|16HerInterpolation)")
    message(FATAL_ERROR "the module exports a symbol it need not: ${name}")
  endif()
endforeach()
foreach(entry GetType InitDLL)
  if(NOT entry IN_LIST lines)
    message(FATAL_ERROR "the module does not export ${entry} under its plain name")
  endif()
endforeach()
set(missing ${listed})
list(REMOVE_ITEM missing ${lines})
set(unlisted ${lines})
list(REMOVE_ITEM unlisted ${listed})
if(missing OR unlisted)
  list(JOIN missing "\n  " missing)
  list(JOIN unlisted "\n  " unlisted)
  message(FATAL_ERROR "the export table differs from ${LIST}\nlisted, not exported:\n  ${missing}\n"
                      "exported, not listed:\n  ${unlisted}")
endif()
list(LENGTH lines count)
message(STATUS "exports are as intended: ${count} names")
