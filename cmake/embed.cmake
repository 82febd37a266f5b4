# Turns a file into a C++ source holding its bytes: -DINPUT -DOUTPUT -DSYMBOL
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE "${OUTPUT}" "#include <cstddef>\nnamespace kelt {\nextern const unsigned char ${SYMBOL}[] = {${bytes} 0x00};\nextern const std::size_t ${SYMBOL}Size = ${size};\n}\n")
