# Writes the bytes of FILE into the C++ source OUT as the array NAME (with NAME_size beside
# it) in namespace korv, so that the program carries the file with it.
#     cmake -DFILE=in.png -DOUT=out.cpp -DNAME=kWindowIconPng -P embed_file.cmake
file(READ ${FILE} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
    bytes "${bytes}")
file(WRITE ${OUT}.new
    "// Made by data/embed_file.cmake from ${FILE}.\n"
    "#include <cstddef>\n"
    "namespace korv {\n"
    "extern const unsigned char ${NAME}[] = {\n${bytes}\n};\n"
    "extern const std::size_t ${NAME}_size = ${size};\n"
    "}  // namespace korv\n")
file(RENAME ${OUT}.new ${OUT})
