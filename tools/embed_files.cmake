# cmake -DOUT=file.cpp -DNAME=kTable -DINPUTS="a.png;b.png" -P embed_files.cmake
# Writes each input as an array of bytes, listed in the table NAME in the order given, and the
# number of entries as NAMECount.
set(body "#include \"embedded_file.h\"\n\n")
set(table "")
set(index 0)
foreach(input ${INPUTS})
    file(READ ${input} hex HEX)
    string(LENGTH "${hex}" length)
    math(EXPR size "${length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND body "static const unsigned char file${index}[] = {${bytes}};\n")
    string(APPEND table "    {file${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "\nextern const EmbeddedFile ${NAME}[${index}];\n"
       "const EmbeddedFile ${NAME}[${index}] = {\n${table}};\n"
       "extern const std::size_t ${NAME}Count;\nconst std::size_t ${NAME}Count = ${index};\n")
file(WRITE ${OUT} "${body}")
