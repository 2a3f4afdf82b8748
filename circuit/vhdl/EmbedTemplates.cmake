# Writes a C++ unit holding every VHDL template of a folder as a byte array.
# cmake -DTEMPLATE_DIR=<folder> -DOUTPUT=<file.cpp> -P EmbedTemplates.cmake
# A template is named after its file without the extension.

file(GLOB templates "${TEMPLATE_DIR}/*.vhd")
list(SORT templates)

set(body "// Generated from ${TEMPLATE_DIR} by EmbedTemplates.cmake; do not edit.\n")
string(APPEND body "#include \"circuit/vhdl/VHDLTemplates.h\"\n\nnamespace zelk {\n\nnamespace {\n\n")
set(table "")
set(index 0)
foreach(file IN LISTS templates)
  get_filename_component(name "${file}" NAME_WE)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "constexpr char kTemplate${index}[] = {\n  ${bytes}'\\0'};\n\n")
  string(APPEND table "    {\"${name}\", std::string_view(kTemplate${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "}  // namespace\n\n")
string(APPEND body "const std::vector<TEmbeddedTemplate>& EmbeddedVHDLTemplates() {\n")
string(APPEND body "  static const std::vector<TEmbeddedTemplate> templates{\n${table}  };\n")
string(APPEND body "  return templates;\n}\n\n}  // namespace zelk\n")

# Only touch the output when it changes, so an unchanged folder costs no rebuild.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL body)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${body}")
