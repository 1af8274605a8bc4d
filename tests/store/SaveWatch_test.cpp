#include <gtest/gtest.h>

#include <string>

#include "engine/store/SaveWatch.h"
#include "engine/store/SqliteStore.h"
#include "store/FaultVfs.h"
#include "store/StoreTestSupport.h"

namespace ch::test {
namespace {

struct NoticeCase {
    const char* name;
    FaultVfs::Failure failure;
    SystemLanguage language;
    const char* text;
};

class SaveWatchNotice : public ::testing::TestWithParam<NoticeCase> {};

// While a write waits the notice is shown and the write is tried once a second of real time;
// once the disk takes it, the notice goes and the log says writing resumed.
TEST_P(SaveWatchNotice, ShowsWhileWritesWaitAndTheyAreSavedOnALaterFrame) {
    StoreDir dir;
    FaultVfs vfs;
    CapturingLog log;
    auto store = openStore(dir / "store.db", log);
    ASSERT_NE(store, nullptr);
    SaveWatch watch(*store, GetParam().language);
    constexpr float kFrame = 0.25f;  // real seconds; four frames make the retry interval

    store->setFloat("CurrentMoney", 10.0f);
    watch.update(kFrame, {});
    OverlayDraw draw;
    watch.draw(draw);
    EXPECT_TRUE(draw.quads.empty());
    EXPECT_TRUE(draw.texts.empty());

    vfs.arm(1, GetParam().failure, true);
    store->setFloat("CurrentMoney", 35.0f);
    EXPECT_TRUE(store->dirty());
    EXPECT_EQ(store->getFloat("CurrentMoney"), 35.0f);
    watch.draw(draw);
    ASSERT_EQ(draw.texts.size(), 1u);
    EXPECT_EQ(draw.texts[0].text, GetParam().text);
    EXPECT_EQ(draw.quads.size(), 1u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("CurrentMoney"), std::string::npos) << log.lines[0];

    // Tried again once a second, not in every frame; the log does not repeat itself.
    const long before = vfs.operations();
    for (int frame = 0; frame < 3; ++frame) {
        watch.update(kFrame, {});
    }
    EXPECT_EQ(vfs.operations(), before);
    watch.update(kFrame, {});
    EXPECT_GT(vfs.operations(), before);
    EXPECT_TRUE(store->dirty());
    EXPECT_EQ(log.lines.size(), 1u);

    vfs.disarm();
    for (int frame = 0; frame < 4; ++frame) {
        watch.update(kFrame, {});
    }
    EXPECT_FALSE(store->dirty());
    EXPECT_EQ(watch.notice(), "");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[1].find("takes writes again"), std::string::npos) << log.lines[1];

    store.reset();
    auto reopened = openStore(dir / "store.db", log);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->getFloat("CurrentMoney"), 35.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveWatchNotice,
    ::testing::Values(NoticeCase{"DiskFullEnglish", FaultVfs::Failure::full,
                                 SystemLanguage::English, "Saving paused: disk full"},
                      NoticeCase{"DiskFullTurkish", FaultVfs::Failure::full,
                                 SystemLanguage::Turkish, "Kayıt duraklatıldı: disk dolu"},
                      NoticeCase{"DiskFullOtherLanguage", FaultVfs::Failure::full,
                                 SystemLanguage::Other, "Saving paused: disk full"},
                      // A failing disk is no full one: the notice does not say so.
                      NoticeCase{"IoErrorEnglish", FaultVfs::Failure::ioError,
                                 SystemLanguage::English, "Saving paused"},
                      NoticeCase{"IoErrorTurkish", FaultVfs::Failure::ioError,
                                 SystemLanguage::Turkish, "Kayıt duraklatıldı"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ch::test
