# cmake -DNAME=TFORM1 -DINPUT=Unit1.layout -DOUTPUT=TFORM1.cpp -P EmbedResource.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp "// Generated from ${INPUT}; do not edit.
#include \"core/resources.h\"

namespace {
const unsigned char data[] = {
${bytes}0};
const forms::EmbeddedResource resource(\"${NAME}\", {reinterpret_cast<const char*>(data), ${size}});
}  // namespace
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
