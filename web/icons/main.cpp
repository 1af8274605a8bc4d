// columnhop_icons: paints the page's app icons into a folder, as the web build's packing step
// asks (see cmake/WebPage.cmake).
//   node columnhop_icons.js FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "web/icons/AppIcon.h"

namespace {
struct Icon {
    const char* file;
    int size;  // pixels
    ch::AppIcon::Shape shape;
};
// What the web app manifest lists: the two sizes launchers ask for, and one they may cut.
constexpr Icon kIcons[] = {
    {"icon-192.png", 192, ch::AppIcon::Shape::Rounded},
    {"icon-512.png", 512, ch::AppIcon::Shape::Rounded},
    {"icon-maskable-512.png", 512, ch::AppIcon::Shape::Maskable},
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: columnhop_icons FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // stb's strongest setting: the icons are downloaded by every first visit.
    stbi_write_png_compression_level = 9;
    for (const Icon& icon : kIcons) {
        const auto picture = ch::AppIcon::paint(icon.size, icon.shape);
        const std::string path = (folder / icon.file).string();
        if (stbi_write_png(path.c_str(), picture->width, picture->height, 4, picture->rgba.data(),
                           picture->width * 4) == 0) {
            std::fprintf(stderr, "columnhop_icons: could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
