# Writes OUTPUT: a C++ source holding the bytes of INPUT and registering them
# under NAME in the embedded-file table (platform/embed/EmbeddedFiles.h).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${NAME}; do not edit.
#include \"platform/embed/EmbeddedFiles.h\"

namespace {
const unsigned char data_${IDENT}[] = {
${bytes}0};
const ornivel::platform::EmbeddedFileRegistration registration_${IDENT}(\"${NAME}\", data_${IDENT}, ${size});
}
")
