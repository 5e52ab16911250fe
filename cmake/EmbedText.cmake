# Writes a C++ source that holds a file's bytes: cmake -DINPUT=FILE -DOUTPUT=SOURCE -DFUNCTION=NAME -P EmbedText.cmake
# The source defines std::string_view orbenta::NAME(), the file's bytes as they stand.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new"
  "// Made from ${name} by cmake/EmbedText.cmake at build time.\n"
  "#include <string_view>\n\n"
  "namespace orbenta {\n\n"
  "namespace {\n"
  "constexpr char kEmbeddedBytes[] = {${bytes}};\n"
  "}  // namespace\n\n"
  "std::string_view ${FUNCTION}() { return {kEmbeddedBytes, sizeof kEmbeddedBytes}; }\n\n"
  "}  // namespace orbenta\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
