# assemble_shader.cmake: writes a shader text with each line `#include "PATH"` (PATH from the
# source root) replaced by that file's text, less its `#pragma once`: the shared noise and
# constants are written once and every embedded text is still complete.
# Run as: cmake -DINPUT=shader -DOUTPUT=file -DROOT=source-root -P assemble_shader.cmake
file(READ "${INPUT}" text)
string(REGEX MATCHALL "#include \"[^\"]+\"\n" includes "${text}")
foreach(directive IN LISTS includes)
    string(REGEX REPLACE "#include \"([^\"]+)\"\n" "\\1" path "${directive}")
    file(READ "${ROOT}/${path}" part)
    string(REPLACE "#pragma once\n" "" part "${part}")
    string(REPLACE "${directive}" "${part}" text "${text}")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
