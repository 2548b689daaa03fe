# cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=kName -DHEADER=header.h -P embedtext.cmake
# Writes a C++ source that defines `const std::string_view NAME` holding INPUT's text.
file(READ "${INPUT}" text)
file(WRITE "${OUTPUT}.new"
  "// Generated at build time from ${INPUT}.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace orvanel::server {\n"
  "const std::string_view ${NAME} = R\"embedded(${text})embedded\";\n"
  "} // namespace orvanel::server\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
