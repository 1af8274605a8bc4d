# Writes OUTPUT, a C++ source holding every file of FILES as text, looked up by its file name
# through ch::shaderFile (engine/render/ShaderFiles.h). Run as a build step (cmake -P), so the
# native and the web build embed the same way with nothing but CMake.
#   cmake -DOUTPUT=ShaderFiles.cpp "-DFILES=a.vert;b.frag" -P EmbedFiles.cmake
set(entries "")
set(arrays "")
set(index 0)
list(SORT FILES)
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND arrays "constexpr char kFile${index}[] = {${bytes}'\\0'};\n")
  string(APPEND entries "    {\"${name}\", {kFile${index}, sizeof(kFile${index}) - 1}},\n")
  math(EXPR index "${index} + 1")
endforeach()
set(text "// Made by cmake/EmbedFiles.cmake from the shader files; edit those, not this.
#include <array>
#include <string_view>

#include \"engine/render/ShaderFiles.h\"

namespace ch {
namespace {
${arrays}
struct Entry {
    std::string_view name;
    std::string_view text;
};
constexpr std::array<Entry, ${index}> kFiles{{
${entries}}};
}  // namespace

std::string_view shaderFile(std::string_view name) {
    for (const Entry& e : kFiles) {
        if (e.name == name) {
            return e.text;
        }
    }
    return {};
}

std::size_t shaderFileCount() {
    return kFiles.size();
}

std::string_view shaderFileName(std::size_t index) {
    return index < kFiles.size() ? kFiles[index].name : std::string_view();
}

}  // namespace ch
")
# Rewritten only when it changes, so an unchanged shader set rebuilds nothing.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${text}")
