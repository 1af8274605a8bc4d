// columnhop_glyphs: makes the glyphs the page's first frames draw and writes them as the page's
// glyph cache (see cmake/WebPage.cmake), so that the page shows its first text without
// rasterising it. It plays the main menu's first seconds headless, a new player's, in each
// language the game speaks, and paints each frame's interface as the renderer paints it, with
// the fonts the page downloads; digits go in too, for a returning player's counts.
//   node columnhop_glyphs.js FONT_FOLDER CACHE_FILE WORK_FOLDER
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameApp.h"
#include "app/Options.h"
#include "engine/Engine.h"
#include "engine/store/CacheFile.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/UiBatch.h"
#include "engine/ui/UiPainter.h"

namespace {

// Frames of the menu played in each language: its fade-in and the first replies' texts.
constexpr int kFrames = 150;
constexpr std::string_view kLanguages[] = {"en", "tr"};

// Paints each frame's interface into a batch that nothing draws: the atlas keeps the glyphs.
class GlyphRecorder final : public ch::Presenter {
  public:
    explicit GlyphRecorder(ch::FontAtlas& fonts) : painter_(fonts) {}
    void present(ch::EngineScene& scene, const ch::OverlayDraw& overlays) override {
        painter_.paint(scene, overlays, 0.0f, batch_);
    }

  private:
    ch::UiPainter painter_;
    ch::UiBatch batch_;
};

bool playMenu(std::string_view language, const std::filesystem::path& work, ch::FontAtlas& fonts) {
    // A new player's store each time, and one seed, so that the same build makes the same file.
    const std::filesystem::path folder = work / language;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    const std::vector<std::string> args{
        "--headless",          "--frames", std::to_string(kFrames),       "--seed", "1", "--lang",
        std::string(language), "--store",  (folder / "store.db").string()};
    std::string error;
    const auto options = ch::parseOptions(args, error);
    std::unique_ptr<ch::GameApp> app = options ? ch::GameApp::create(*options, error) : nullptr;
    if (!app) {
        std::fprintf(stderr, "columnhop_glyphs: %s\n", error.c_str());
        return false;
    }
    GlyphRecorder recorder(fonts);
    app->engine().setPresenter(&recorder);
    const int code = app->run(nullptr);
    app->engine().setPresenter(nullptr);
    return code == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: columnhop_glyphs FONT_FOLDER CACHE_FILE WORK_FOLDER\n");
        return 2;
    }
    const std::filesystem::path cacheFile = argv[2];
    const std::filesystem::path work = argv[3];
    ch::FontAtlas fonts;
    std::string problem;
    if (!fonts.load(argv[1], problem)) {
        std::fprintf(stderr, "columnhop_glyphs: %s\n", problem.c_str());
        return 1;
    }
    for (const std::string_view language : kLanguages) {
        if (!playMenu(language, work, fonts)) {
            return 1;
        }
    }
    for (const ch::FontAtlas::Face face :
         {ch::FontAtlas::Face::Regular, ch::FontAtlas::Face::Bold}) {
        for (char32_t digit = U'0'; digit <= U'9'; ++digit) {
            fonts.glyph(face, digit);
        }
    }
    ch::CacheFile file(cacheFile, fonts.cacheKey());
    if (!file.write(fonts.saveGlyphs(), problem)) {
        std::fprintf(stderr, "columnhop_glyphs: %s\n", problem.c_str());
        return 1;
    }
    std::printf("columnhop_glyphs: %zu glyphs\n", fonts.madeCount());
    return 0;
}
