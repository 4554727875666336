# Writes a C++ source that defines envhost::kDemoCurveText as the text of INPUT.
file(READ "${INPUT}" text)
if(text MATCHES "\\)envhost_text\"")
  message(FATAL_ERROR "${INPUT} holds the raw string's closing delimiter")
endif()
file(WRITE "${OUTPUT}.new" "// Generated from examples/demo-curve.json at build time.\n#include \"tools/envhost/Demo.h\"\n\nconst char* const envhost::kDemoCurveText = R\"envhost_text(${text})envhost_text\";\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
