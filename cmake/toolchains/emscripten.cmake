# Builds for WebAssembly with Debian's emscripten (package emscripten), whose system libraries
# come prebuilt. The test programs run on the build machine under Node.js, which CTest uses as
# the emulator (emcmake's default emulator flags are refused by Node 20;
# its fetch of the .wasm by path fails, so the loader reads the file instead).
find_program(ENVELOPE_EMCC NAMES emcc REQUIRED)
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE ENVELOPE_EMSCRIPTEN_ROOT
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE em_config_result)
if(NOT em_config_result EQUAL 0 OR NOT EXISTS ${ENVELOPE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
  set(ENVELOPE_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
include(${ENVELOPE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

find_program(ENVELOPE_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ENVELOPE_NODE} --no-experimental-fetch)
