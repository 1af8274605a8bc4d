// The shader files travel inside the program: the build step embeds every file of the shader
// folders exactly as it stands, and each one is a body GlProgram can put its own version line in
// front of.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/render/ShaderFiles.h"

namespace ch {
namespace {

TEST(ShaderFiles, EveryFileOfTheShaderFoldersIsEmbeddedAsItStands) {
    namespace fs = std::filesystem;
    std::set<std::string> onDisk;
    for (const char* folder : {"src/engine/render/shaders", "src/engine/ui/shaders"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(CH_SOURCE_DIR) / folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(onDisk.insert(name).second) << "two shader files named " << name;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            EXPECT_EQ(shaderFile(name), text.str()) << name;
            // GlProgram writes the version line (desktop or GLES) itself.
            EXPECT_EQ(text.str().find("#version"), std::string::npos) << name;
        }
    }
    std::set<std::string> embedded;
    for (std::size_t i = 0; i < shaderFileCount(); ++i) {
        embedded.insert(std::string(shaderFileName(i)));
    }
    EXPECT_EQ(embedded, onDisk);
    EXPECT_TRUE(onDisk.count("mesh.frag"));
    EXPECT_TRUE(shaderFile("no-such.frag").empty());
    EXPECT_TRUE(shaderFileName(shaderFileCount()).empty());
}

}  // namespace
}  // namespace ch
