# cmake -DINPUT=<file> | -DDIGEST=<hex> -DOUTPUT=<source> -P write_digest.cmake
if(DEFINED INPUT)
  file(SHA256 "${INPUT}" DIGEST)
endif()
string(TOLOWER "${DIGEST}" DIGEST)
set(text "// Generated at build time: the SHA-256 of the one program this service starts.\n#include \"service/expected_digest.hpp\"\n\nnamespace tessarn {\nconst char EXPECTED_DIGEST[65] = \"${DIGEST}\";\n}  // namespace tessarn\n")
# Rewrite only on change so that a rebuild of the same bytes relinks nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
