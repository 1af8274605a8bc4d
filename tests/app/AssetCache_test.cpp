/*
 * Checks that loading the assets gives the same textures and sounds whether they come from the
 * cache file, are made anew or are partly put off. A load reports what it found as Hit, Missing,
 * Stale for another key, or Damaged; the tests preset that status to a value they do not expect,
 * so a load that left it alone would fail. Results are measured against fresh(), one complete set
 * shared by the tests, while files go into a StoreDir of the test's own. The last tests cover the
 * jobs left in later, which fill their items in place.
 */
#include "app/AssetCache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "app/ServiceTable.h"
#include "content/SceneCatalog.h"
#include "engine/log/EngineLog.h"
#include "store/StoreTestSupport.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

using Status = CacheFile::Status;

// Made once: painting and synthesising everything takes a while under the sanitizers.
const GameAssets::Made& fresh() {
    // Const, so no test can alter the set the others compare against.
    static const GameAssets::Made made = GameAssets::make();
    return made;
}

// Equal to the last byte and sample, names and sizes included.
void expectSame(const GameAssets::Made& a, const GameAssets::Made& b) {
    // ASSERT ends the helper on a mismatch, since the loop indexes b by a's size.
    ASSERT_EQ(a.textures.size(), b.textures.size());
    for (std::size_t i = 0; i < a.textures.size(); ++i) {
        // Some slots have no picture and hold null. Both sides must agree on that before either
        // pointer is followed.
        ASSERT_EQ(a.textures[i] == nullptr, b.textures[i] == nullptr) << i;
        if (a.textures[i]) {
            EXPECT_EQ(a.textures[i]->name, b.textures[i]->name) << i;
            EXPECT_EQ(a.textures[i]->width, b.textures[i]->width) << i;
            EXPECT_EQ(a.textures[i]->height, b.textures[i]->height) << i;
            EXPECT_EQ(a.textures[i]->repeat, b.textures[i]->repeat) << i;
            // EXPECT_TRUE on the comparison prints the name on failure instead of the pixel bytes.
            EXPECT_TRUE(a.textures[i]->rgba == b.textures[i]->rgba) << a.textures[i]->name;
        }
    }
    ASSERT_EQ(a.sounds.size(), b.sounds.size());
    for (std::size_t i = 0; i < a.sounds.size(); ++i) {
        // Sounds have no null slots, so these pointers are followed unchecked.
        EXPECT_EQ(a.sounds[i]->name, b.sounds[i]->name) << i;
        EXPECT_EQ(a.sounds[i]->sampleRate, b.sounds[i]->sampleRate) << i;
        EXPECT_TRUE(a.sounds[i]->samples == b.sounds[i]->samples) << a.sounds[i]->name;
    }
}

TEST(AssetCache, MakesAndWritesOnTheFirstStartAndReadsTheSameBackAfter) {
    test::StoreDir dir;
    EngineLog log;
    Status found = Status::Hit;
    const GameAssets::Made first = AssetCache::load(dir.path(), log, &found);
    EXPECT_EQ(found, Status::Missing);
    EXPECT_TRUE(std::filesystem::exists(dir / AssetCache::kFileName));
    expectSame(first, fresh());

    // found is still Missing from the load above, so a Hit comes from this load.
    const GameAssets::Made second = AssetCache::load(dir.path(), log, &found);
    EXPECT_EQ(found, Status::Hit);
    expectSame(second, fresh());
    EXPECT_TRUE(GameAssets::fits(second));
    EXPECT_TRUE(log.lines().empty());
}

TEST(AssetCache, AnotherBuildsFileIsMadeAgain) {
    test::StoreDir dir;
    std::string error;
    const std::filesystem::path path = dir / AssetCache::kFileName;
    // Flipping the key's lowest bit gives a whole file with valid contents that only the key sets
    // apart, so the result must be Stale and not Damaged.
    ASSERT_TRUE(CacheFile(path, AssetCache::key() ^ 1).write(AssetCache::encode(fresh()), error));
    EngineLog log;
    Status found = Status::Hit;
    expectSame(AssetCache::load(dir.path(), log, &found), fresh());
    EXPECT_EQ(found, Status::Stale);
    // The load replaced the file under the current key, so the next start finds it.
    EXPECT_EQ(CacheFile(path, AssetCache::key()).read().status, Status::Hit);
    EXPECT_TRUE(log.lines().empty()) << "an old build's file is no fault";
}

TEST(AssetCache, ADamagedFileIsMadeAgainWithOneLine) {
    const std::vector<std::uint8_t> good = AssetCache::encode(fresh());
    auto write = [](const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
        std::string error;
        ASSERT_TRUE(CacheFile(path, AssetCache::key()).write(bytes, error)) << error;
    };
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
    };
    const Case cases[] = {
        {"cut short (a kill while writing, by another program)",
         [&](const std::filesystem::path& path) {
             write(path, good);
             std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
         }},
        {"not a cache file",
         [](const std::filesystem::path& path) {
             std::ofstream(path, std::ios::binary) << std::string(100, 'z');
         }},
        // Whole and under this build's key, yet not the assets' shape.
        {"a sound cut short",
         [&](const std::filesystem::path& path) {
             // The cut is made before writing, so the file itself is whole and the fault shows
             // only when the assets are decoded.
             write(path, std::vector<std::uint8_t>(good.begin(), good.end() - 4));
         }},
        {"a texture count off",
         [&](const std::filesystem::path& path) {
             std::vector<std::uint8_t> b = good;
             b[0] = 3;
             write(path, b);
         }},
    };
    for (const Case& c : cases) {
        test::StoreDir dir;
        c.spoil(dir / AssetCache::kFileName);
        EngineLog log;
        Status found = Status::Hit;
        expectSame(AssetCache::load(dir.path(), log, &found), fresh());
        EXPECT_EQ(found, Status::Damaged) << c.what;
        EXPECT_EQ(log.lines().size(), 1u) << c.what;
        // Loading again proves that the damaged file was replaced, not just passed over.
        Status again = Status::Missing;
        AssetCache::load(dir.path(), log, &again);
        EXPECT_EQ(again, Status::Hit) << c.what << ": written anew";
    }
}

TEST(AssetCache, AnUnwritableFolderStillGivesTheAssetsAndOneLine) {
    test::StoreDir dir;
    // A plain file stands where a folder is needed, so nothing can be created beneath it.
    std::ofstream(dir / "plain") << "x";
    EngineLog log;
    const GameAssets::Made made = AssetCache::load(dir / "plain" / "columnhop", log);
    expectSame(made, fresh());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("asset cache"), std::string::npos) << log.lines()[0];
}

// `made` with what it left for later made.
GameAssets::Made finished(GameAssets::Made made) {
    // std::exchange takes the jobs out first, so the returned set has nothing left to do. The jobs
    // fill items that made already points to.
    for (const auto& job : std::exchange(made.later, {})) {
        job();
    }
    return made;
}

TEST(AssetCache, NoFolderMeansNoFile) {
    EngineLog log;
    Status found = Status::Hit;
    // Without a folder, load may leave jobs for later, and expectSame would see their items as
    // empty; finished runs them first.
    expectSame(finished(AssetCache::load({}, log, &found)), fresh());
    EXPECT_EQ(found, Status::Missing);
    EXPECT_TRUE(log.lines().empty());
}

TEST(AssetCache, TheGameKeepsItBesideItsSaveAndStartsWhenItCannot) {
    test::StoreDir dir;
    Options options;
    options.headless = true;
    options.frames = 5;
    options.storePath = (dir / "store.db").string();
    if (cacheFolder(options).empty()) {
        GTEST_SKIP() << "this platform keeps no cache";
    }
    // Counts only the cache's lines, as the app may log others.
    auto countCacheLines = [](GameApp& app) {
        const std::vector<std::string> lines = app.log().lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("asset cache") != std::string::npos;
        });
    };
    std::string error;
    {
        // The inner scope ends the first app before its file is replaced by a folder.
        auto app = GameApp::create(options, error);
        ASSERT_TRUE(app) << error;
        EXPECT_EQ(countCacheLines(*app), 0);
        EXPECT_EQ(app->cacheFolder(), cacheFolder(options));
        EXPECT_EQ(CacheFile(dir / AssetCache::kFileName, AssetCache::key()).read().status,
                  Status::Hit);
    }
    // A folder where the file should go: nothing can be written there, yet the game plays.
    std::filesystem::remove(dir / AssetCache::kFileName);
    // The folder inside keeps the outer one from being empty, and std::filesystem::remove does not
    // delete a folder with contents.
    std::filesystem::create_directories(dir / AssetCache::kFileName / "inside");
    auto app = GameApp::create(options, error);
    ASSERT_TRUE(app) << error;
    EXPECT_EQ(countCacheLines(*app), 1);
    EXPECT_TRUE(app->cacheFolder().empty()) << "nor are the glyphs tried there";
    EXPECT_EQ(app->run(), 0);
    EXPECT_GE(app->engine().gameFrames(), 5);
}

TEST(AssetCache, WhatTheMenuDoesNotShowWaitsAndIsTheSameOnceMade) {
    GameAssets::Made made = GameAssets::make({}, GameAssets::MenuShows{3, 2});
    ASSERT_FALSE(made.later.empty());
    // The patterns of skin 2 and ball 3 and the crystal now; the other patterns, the trails and
    // the flags later (the flag trail and the plain ball and skin have no picture).
    for (std::size_t i = 0; i < GameAssets::kMadeTextures; ++i) {
        const bool none = i == 0 || i == 5 || i == 13;
        ASSERT_EQ(made.textures[i] == nullptr, none) << i;
        // Skin n lies at n - 1 and ball n at 5 + n - 1, so skin 2 is index 1 and ball 3 is index
        // 7.
        const bool now = i == 1 || i == 5 + 2 || i == 21;  // skin 2, ball 3, the crystal
        if (!none) {
            // An item left for later already exists with empty pixels, so a scene can hold its
            // pointer before it is made.
            EXPECT_EQ(made.textures[i]->rgba.empty(), !now) << i;
        }
    }
    // Of the sounds only the buttons' click: a browser lets no sound out before the first touch.
    for (std::size_t i = 0; i < GameAssets::kMadeSounds; ++i) {
        const bool now = i == static_cast<std::size_t>(GameAssets::Sound::Button);
        EXPECT_EQ(made.sounds[i]->samples.empty(), !now) << i;
    }
    // Filled in place: what a scene took before holds the whole item after.
    const auto music = made.sounds[static_cast<std::size_t>(GameAssets::Sound::MenuMusic)];
    // Copies of the pointers, so the comparisons below show that the same objects were filled and
    // not replaced.
    const auto flag = made.textures[15];
    made = finished(std::move(made));
    expectSame(made, fresh());
    EXPECT_EQ(music, made.sounds[static_cast<std::size_t>(GameAssets::Sound::MenuMusic)]);
    EXPECT_FALSE(music->samples.empty());
    EXPECT_EQ(flag, made.textures[15]);
    EXPECT_GT(flag->width, 0);
}

TEST(AssetCache, ASceneBesideTheMainMenuGetsTheAssetsFinishedFirst) {
    const SceneCatalog catalog(GameAssets::make({}, GameAssets::MenuShows{}));
    // Taken before any scene is built, so the pixels can only appear here if this very object is
    // filled.
    const std::shared_ptr<const TextureData> trail = catalog.assets().trailMaterial(1).texture;
    test::TestWorld world([&](int index, Scene& scene) { catalog.build(index, scene); });
    world.start(0);
    world.frames(2);
    EXPECT_TRUE(trail->rgba.empty()) << "the main menu shows no trail";
    // Building scene 1 must run the remaining jobs, all of them, which is why finishAssets then
    // has nothing to do.
    world.start(1);
    EXPECT_FALSE(trail->rgba.empty());
    EXPECT_FALSE(catalog.finishAssets()) << "nothing is left";
}

}  // namespace
}  // namespace ch
