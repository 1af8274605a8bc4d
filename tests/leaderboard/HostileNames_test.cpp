// A score server that sends what no honest one would: names thousands of letters long, with
// control characters and malformed UTF-8. The leaderboard scene over the real web client and a
// fake server on a loopback port, painted as the renderer paints it.
// First: its socket calls must not see the store's read() and write() of namespace ch.
#include "net/RawSocketServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "content/SceneCatalog.h"
#include "engine/Engine.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/store/MemoryStore.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/UiPainter.h"
#include "engine/ui/UiTree.h"
#include "game/progression/StoreKeys.h"
#include "platform/Label.h"
#include "platform/protocol/Utf8.h"
#include "support/RealTime.h"
#include "support/SharedCatalog.h"
#include "support/TestServices.h"

namespace ch {
namespace {

const char* const kRows[] = {"birinci", "ikinci",  "ucuncu",    "dorduncu",  "besinci",
                             "altinci", "yedinci", "sekizinci", "dokuzuncu", "onuncu"};

// Ten rows of a hostile reply: a terminal escape, a line break, other control characters,
// malformed bytes and then thousands of wide letters; the scores carry a bell.
std::string hostileTable(std::size_t letters) {
    std::string body;
    for (int k = 1; k <= 10; ++k) {
        if (k > 1) {
            body += ',';
        }
        body += "\x1B[2Jrow" + std::to_string(k) + "\nnext\x01\x7F\xC2\x85\xFF\xC3(" +
                std::string(letters, 'W');
        body += "," + std::to_string(1000 - k) + "\x07";
    }
    return body;
}

std::string httpReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

struct HostileBoard {
    const SceneCatalog& catalog = test::sharedCatalog();
    EngineLog log;
    std::unique_ptr<Engine> engine;

    explicit HostileBoard(const std::string& url) {
        EngineServices services;
        auto store = std::make_unique<MemoryStore>();
        write(*store, kUserName, "me");
        services.store = std::move(store);
        services.http = std::make_unique<CurlHttpClient>(log);
        services.ads = std::make_unique<test::IdleAds>();
        EngineOptions options;
        options.config.scoreServerUrl = url;
        engine = std::make_unique<Engine>(
            std::move(services), [this](int index, Scene& scene) { catalog.build(index, scene); },
            log, options);
    }
    std::string row(const char* name) const {
        return engine->scene().find(name)->get<Label>()->text;
    }
    bool until(const std::function<bool()>& done) { return test::framesUntil(*engine, done); }
};

TEST(HostileScoreServer, LongAndHostileNamesStayReadableOnTheirRows) {
    constexpr std::size_t kLetters = 6000;
    const std::string body = hostileTable(kLetters);
    test::RawSocketServer server(httpReply(body));
    HostileBoard b(server.url());
    b.engine->startScene(3);
    ASSERT_TRUE(b.until([&] { return b.row("onuncu") != "—"; }));

    for (int k = 0; k < 10; ++k) {
        const std::string text = b.row(kRows[k]);
        // Nothing but what can be shown: control characters gone, malformed bytes replaced.
        EXPECT_EQ(utf8::printable(text), text) << k;
        const std::string expected = "[2Jrow" + std::to_string(k + 1) + "next\uFFFD\uFFFD(" +
                                     std::string(kLetters, 'W') + "(" + std::to_string(999 - k) +
                                     ")";
        EXPECT_EQ(text, expected) << k;
    }
    // The reply's log line keeps to one line of plain characters.
    bool sawReply = false;
    for (const std::string& line : b.log.lines()) {
        for (char32_t cp : utf8::decode(line)) {
            ASSERT_FALSE(utf8::isControl(cp) || cp == utf8::kReplacement) << line.substr(0, 80);
        }
        sawReply =
            sawReply || line.rfind("\\x1B[2Jrow1\\nnext\\x01\\x7F\\xC2\\x85\\xFF\\xC3(", 0) == 0;
    }
    EXPECT_TRUE(sawReply);

    // Painted, every row ends in an ellipsis inside its own rectangle.
    FontAtlas fonts;
    std::string error;
    ASSERT_TRUE(fonts.load(CH_DEJAVU_TEST_DIR, error)) << error;
    UiPainter painter(fonts);
    UiBatch batch;
    painter.paint(b.engine->currentScene(), OverlayDraw{}, 0.0f, batch);
    std::size_t glyphVertices = 0;
    for (const UiBatch::Vertex& v : batch.vertices()) {
        glyphVertices += v.mode == static_cast<float>(UiBatch::Mode::Glyph) ? 1 : 0;
    }
    // Each row draws what fits on it (some forty letters), not its six thousand.
    EXPECT_LT(glyphVertices, 6u * 10u * 120u);
    for (const char* name : kRows) {
        const UiRect r = ui::rectOf(*b.engine->scene().find(name)->get<Label>());
        const float left = r.center.x - r.size.x * 0.5f;
        const float right = r.center.x + r.size.x * 0.5f;
        float inkRight = left;
        for (const UiBatch::Vertex& v : batch.vertices()) {
            if (v.mode == static_cast<float>(UiBatch::Mode::Glyph) &&
                std::abs(v.y - r.center.y) < r.size.y * 0.5f && v.x > left - 1.0f) {
                inkRight = std::max(inkRight, v.x);
            }
        }
        // The text runs up to the row's right edge and no further (a glyph's quad may reach a
        // hair past its advance).
        EXPECT_LE(inkRight, right + 4.0f) << name;
        EXPECT_GT(inkRight, right - 60.0f) << name;
    }
}

}  // namespace
}  // namespace ch
