// The leaderboard end to end: the real behaviours in headless engines, the real libcurl client
// and the real score server on a loopback port.
// First: its socket calls must not see the store's read() and write() of namespace ch.
#include "game/SceneNames.h"
#include "server/ServerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "content/SceneCatalog.h"
#include "engine/Engine.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/store/MemoryStore.h"
#include "game/leaderboard/WhenStart.h"
#include "game/progression/StoreKeys.h"
#include "platform/Button.h"
#include "platform/Label.h"
#include "platform/TextEntry.h"
#include "server/ScoreServer.h"
#include "support/RealTime.h"
#include "support/SharedCatalog.h"
#include "support/TestServices.h"

namespace ch {
namespace {

constexpr float kFrame = 1.0f / 60.0f;  // real seconds of one headless frame

// One install of the game: its own store (so its own secret) and its own web client.
struct Install {
    const SceneCatalog& catalog = test::sharedCatalog();
    EngineLog log;
    MemoryStore* store = nullptr;
    std::unique_ptr<Engine> engine;

    explicit Install(const std::string& url) {
        EngineServices services;
        auto s = std::make_unique<MemoryStore>();
        store = s.get();
        services.store = std::move(s);
        services.http = std::make_unique<CurlHttpClient>(log);
        services.ads = std::make_unique<test::IdleAds>();
        EngineOptions options;
        options.config.scoreServerUrl = url;
        options.config.giftCode = "Korvune";
        engine = std::make_unique<Engine>(
            std::move(services), [this](int index, Scene& scene) { catalog.build(index, scene); },
            log, options);
    }

    bool until(const std::function<bool()>& done) { return test::framesUntil(*engine, done); }
    long count(const std::string& line) const {
        const auto lines = log.lines();
        return std::count(lines.begin(), lines.end(), line);
    }
    bool logged(const std::string& line) const { return count(line) > 0; }
    std::string row(const char* name) const {
        return engine->scene().find(name)->get<Label>()->text;
    }
    WhenStart& board() const { return *engine->scene().find("WhenStart")->get<WhenStart>(); }
    // Shows the leaderboard scene and waits for its table to come in.
    bool openLeaderboard(const std::string& firstRow) {
        engine->startScene(3);
        return until([&] { return row("birinci") == firstRow; });
    }
    // Posts `name` with the stored best and waits for one more `expectedReply`.
    bool report(const std::string& name, const std::string& expectedReply) {
        const long before = count(expectedReply);
        WhenStart& b = board();
        b.start(b.ReportScore(name));
        return until([&] { return count(expectedReply) > before; });
    }
};

struct LiveFixture : ::testing::Test {
    test::TempDir dir;
    std::unique_ptr<server::ScoreServer> server;
    LiveFixture() {
        server::ServerOptions options;
        options.dbPath = dir.file("scores.db");
        options.rateLimit = 0;
        options.acceptUnverified = true;  // the game's posts without a run's replay
        options.threads = 4;
        std::string why;
        server = server::ScoreServer::start(options, &why);
        if (!server) {
            ADD_FAILURE() << why;
        }
    }
};

TEST_F(LiveFixture, FirstNameThenBestScoreThenRename) {
    ASSERT_TRUE(server);
    Install a(server->url());
    a.engine->startScene(0);
    const std::string first = read(*a.store, kUserName);
    ASSERT_TRUE(a.until([&] { return a.logged("score added"); }));

    // The name is held with 0, which is not listed.
    ASSERT_TRUE(a.openLeaderboard("—"));
    write(*a.store, kCurrentHighScore, 57.0f);
    ASSERT_TRUE(a.report(first, "score raised"));
    ASSERT_TRUE(a.until([&] { return a.row("birinci") == first + "(57)"; }));

    // Rename in the menu: the old row goes, the new one comes with the best score.
    a.engine->startScene(0);
    a.engine->ui().press(*a.engine->scene().find(names::kOpenSettings)->get<Button>());
    a.engine->frame(kFrame);
    a.engine->scene().find(names::kUserNameEntry)->get<TextEntry>()->setText("Çağrı");
    a.engine->ui().press(*a.engine->scene().find(names::kSetUserName)->get<Button>());
    ASSERT_TRUE(a.until([&] { return a.logged("name deleted"); }));
    ASSERT_TRUE(a.until([&] { return a.count("score added") == 2; }));
    ASSERT_TRUE(a.openLeaderboard("Çağrı(57)"));
    EXPECT_EQ(a.row("ikinci"), "—");  // the old name is gone
}

TEST_F(LiveFixture, RenamingKeepsTheRowWhateverNameIsEntered) {
    ASSERT_TRUE(server);
    Install a(server->url());
    write(*a.store, kUserName, "ada");
    write(*a.store, kCurrentHighScore, 57.0f);
    a.engine->startScene(0);
    ASSERT_TRUE(a.report("ada", "score added"));
    a.engine->ui().press(*a.engine->scene().find(names::kOpenSettings)->get<Button>());
    a.engine->frame(kFrame);
    auto rename = [&](const std::string& name) {
        const long before = a.count("score added");
        a.engine->scene().find(names::kUserNameEntry)->get<TextEntry>()->setText(name);
        a.engine->ui().press(*a.engine->scene().find(names::kSetUserName)->get<Button>());
        return a.until([&] { return a.count("score added") > before; });
    };
    // The current name entered again, many times over: the delete is answered before the post
    // goes out, every time, so the post always finds the row gone and adds it back.
    constexpr int kTimes = 20;
    for (int i = 0; i < kTimes; ++i) {
        ASSERT_TRUE(rename("ada")) << i;
    }
    EXPECT_EQ(a.count("name deleted"), kTimes);
    EXPECT_EQ(a.count("score kept: the stored one is as high"), 0);
    const auto lines = a.log.lines();
    std::vector<std::string> changes;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(changes),
                 [](const std::string& l) { return l == "name deleted" || l == "score added"; });
    for (std::size_t i = 1; i < changes.size(); ++i) {
        EXPECT_NE(changes[i], changes[i - 1]) << "at " << i;  // delete, post, delete, post...
    }
    ASSERT_TRUE(rename("Çağrı"));
    ASSERT_TRUE(a.openLeaderboard("Çağrı(57)"));
    EXPECT_EQ(a.row("ikinci"), "—");
}

TEST_F(LiveFixture, AnotherInstallCannotTakeOrDeleteAName) {
    ASSERT_TRUE(server);
    Install owner(server->url());
    write(*owner.store, kUserName, "ada");
    write(*owner.store, kCurrentHighScore, 57.0f);
    owner.engine->startScene(3);
    ASSERT_TRUE(owner.report("ada", "score added"));
    ASSERT_TRUE(owner.until([&] { return owner.row("birinci") == "ada(57)"; }));

    Install other(server->url());
    write(*other.store, kUserName, "ada");
    write(*other.store, kCurrentHighScore, 999.0f);
    ASSERT_TRUE(other.openLeaderboard("ada(57)"));
    ASSERT_TRUE(other.report("ada", "name held by another player"));
    WhenStart& b = other.board();
    b.start(b.DeleteScore("ada"));
    ASSERT_TRUE(other.until([&] { return other.count("name held by another player") == 2; }));
    // Each refusal was followed by a fetch; the owner's row stands.
    ASSERT_TRUE(other.openLeaderboard("ada(57)"));
    EXPECT_EQ(other.row("ikinci"), "—");
    EXPECT_NE(read(*other.store, kInstallKey), read(*owner.store, kInstallKey));
}

TEST_F(LiveFixture, BadNamesAreRefused) {
    ASSERT_TRUE(server);
    Install a(server->url());
    write(*a.store, kUserName, "ada");
    a.engine->startScene(3);
    const char* refused = "user name must be 1 to 32 bytes, without commas or control characters";
    ASSERT_TRUE(a.report("evil,1,x", refused));
    ASSERT_TRUE(a.report(std::string(33, 'x'), refused));
    ASSERT_TRUE(a.report("", refused));
    // The scene's own fetch and one after each refusal, all with no rows.
    ASSERT_TRUE(a.until([&] { return a.count("") == 4; }));
    EXPECT_EQ(a.row("birinci"), "—");
}

}  // namespace
}  // namespace ch
