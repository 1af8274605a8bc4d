// Steady frames allocate nothing: every scene, headless and drawn into a window where one can
// open, over a few hundred frames after it has settled. A program of its own, since it counts
// every operator new of the process (support/CountingNew.h).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/AutoplayBot.h"
#include "engine/EngineAccess.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/render/GlRenderer.h"
#include "engine/window/SdlWindow.h"
#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "platform/Scene.h"
#include "platform/SceneId.h"
#include "support/BenchGame.h"
#include "support/CountingNew.h"

namespace ch {
namespace {

// Frames to settle (opening fades, glyphs made, lists grown to their room), then frames counted;
// fewer in a window, whose frames a software rasteriser draws slowly, but for the run played,
// whose lists (trail points, sparks, the score's glyphs) take that long to reach their room.
constexpr int kSettle = 1200;
constexpr int kCounted = 300;
constexpr int kWindowSettle = 360;
constexpr int kWindowCounted = 200;

struct Case {
    const char* name;
    SceneId scene;
    bool played;  ///< the bot plays the run
    /// A best run the score server keeps answering "being verified": posted again and again.
    bool undecided = false;
};
constexpr Case kCases[] = {
    {"run played", SceneId::Run, true},
    {"run before the tap", SceneId::Run, false},
    {"main menu", SceneId::MainMenu, false},
    {"market", SceneId::Market, false},
    {"upgrade shop", SceneId::UpgradeShop, false},
    {"leaderboard", SceneId::Leaderboard, false},
    {"leaderboard with a best being verified", SceneId::Leaderboard, false, true},
};

SdlWindow* sharedWindow() {
    static std::unique_ptr<SdlWindow> window = [] {
        std::string error;
        auto w = SdlWindow::open(WindowConfig{}, error);
        if (w) {
            w->setSwapInterval(0);
        }
        return w;
    }();
    return window.get();
}

// The offline web client, counting the posts: a frame that posts a form (the leaderboard asking
// again for its table) and the next one, in which the reply comes back, make something new and
// may allocate. With `undecided`, a score's post is answered "being verified" (202, Retry-After
// 1 s) at the next poll.
class CountingHttp final : public HttpClient {
  public:
    long posts = 0;
    bool undecided = false;
    std::shared_ptr<const HttpReply> postForm(const std::string& url,
                                              const std::vector<FormField>& fields) override {
        ++posts;
        if (undecided && !fields.empty() && fields[0].value == "AddScore") {
            auto reply = std::make_shared<HttpReply>();
            verifying_.push_back(reply);
            return reply;
        }
        return inner_.postForm(url, fields);
    }

  protected:
    void poll() override {
        for (auto& reply : verifying_) {
            EngineAccess::finish(*reply, 202, "the run is being verified", "", 1);
        }
        verifying_.clear();
        EngineAccess::poll(inner_);
    }

  private:
    OfflineHttpClient inner_;
    std::vector<std::shared_ptr<HttpReply>> verifying_;
};

// Platforms on the column now: a frame that laid a stretch of course holds more than the one
// before, and may allocate (it makes 101 platforms).
std::size_t courseSize(Engine& engine) {
    const SceneObject* column = engine.scene().find(names::kColumn);
    return column != nullptr ? column->children().size() : 0;
}

// The frames of `c` that allocated, other than those that laid course or posted a form.
void expectSteady(const Case& c, SdlWindow* window) {
    SCOPED_TRACE(c.name);
    auto counting = std::make_unique<CountingHttp>();
    counting->undecided = c.undecided;
    const CountingHttp& http = *counting;
    bench::BenchGame game({}, std::move(counting));
    if (c.undecided) {
        Store& store = game.engine->store();
        write(store, kUserName, "steady");
        write(store, kCurrentHighScore, 57.0f);
        write(store, kScoreUnposted, 1);
        write(store, kBestRunTicket, std::string(88, 'T'));
        write(store, kBestRunPosted, std::string(4096, 'R'));
    }
    std::unique_ptr<GlRenderer> renderer;
    if (window != nullptr) {
        std::string error;
        renderer = std::make_unique<GlRenderer>(game.engine->renderSettings(), game.log, error);
        ASSERT_TRUE(renderer->ok()) << error;
        int w = 0, h = 0;
        window->drawableSize(w, h);
        renderer->setDrawableSize(w, h);
        game.engine->setPresenter(renderer.get());
    }
    std::ostringstream botLog;
    std::unique_ptr<AutoplayBot> bot;
    if (c.played) {
        bot = std::make_unique<AutoplayBot>(*game.engine, AutoplayBot::Settings{.runs = 0}, botLog);
    }
    game.engine->startScene(toIndex(c.scene));
    game.engine->renderSettings().setVSyncCount(0);
    const int settle = window != nullptr && !c.played ? kWindowSettle : kSettle;
    const int counted = window != nullptr ? kWindowCounted : kCounted;
    long allocating = 0, most = 0;
    bool postedBefore = false;
    for (int i = 0; i < settle + counted; ++i) {
        if (window != nullptr) {
            window->poll();
        }
        if (bot) {
            bot->beforeFrame();
        }
        const std::size_t course = courseSize(*game.engine);
        const long postsBefore = http.posts;
        const long before = bench::allocations.load();
        game.engine->frame(bench::kFrame);
        const long n = bench::allocations.load() - before;
        if (bot) {
            bot->afterFrame();
        }
        if (window != nullptr) {
            window->swap();
        }
        const bool posted = http.posts != postsBefore;
        const bool makes = courseSize(*game.engine) > course || posted || postedBefore;
        postedBefore = posted;
        if (i >= settle && n > 0 && !makes) {
            ++allocating;
            most = std::max(most, n);
        }
    }
    EXPECT_EQ(allocating, 0) << "frames that allocated; the most in one: " << most;
    if (c.undecided) {
        // Posted again about once a game second all along.
        EXPECT_GT(http.posts, counted / 60);
    }
    game.engine->setPresenter(nullptr);
}

TEST(SteadyFrames, AllocateNothingHeadless) {
    for (const Case& c : kCases) {
        expectSteady(c, nullptr);
    }
}

TEST(SteadyFrames, AllocateNothingDrawnIntoAWindow) {
    SdlWindow* window = sharedWindow();
    if (window == nullptr) {
        GTEST_SKIP() << "no display to open a window on";
    }
    for (const Case& c : kCases) {
        expectSteady(c, window);
    }
}

}  // namespace
}  // namespace ch
