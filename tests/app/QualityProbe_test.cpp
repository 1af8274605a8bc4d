#include "app/QualityProbe.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/store/MemoryStore.h"
#include "game/progression/StoreKeys.h"

namespace ch {
namespace {

// A machine whose frame length (real seconds) follows the settings in force.
struct Machine {
    std::function<float(int quality, int msaa, float cap)> frameSeconds;
};

struct Outcome {
    std::string quality;
    std::string antiAliasing;
    float cap;
    int rung;
};

// Plays `frames` frames of the game's first start (the game stores "Medium" and "4X" before the
// first frame) on `machine`.
Outcome probe(const Machine& machine, int vsync, int frames = 2000,
              const std::function<void(int frame, Store&)>& player = {}) {
    MemoryStore store;
    RenderSettings render;
    render.setVSyncCount(vsync);
    float cap = 0.0f;
    QualityProbe probe(store, render, 60.0f, [&cap](float c) { cap = c; });
    store.setString(kGraphicS.name, "Medium");
    store.setString(kAntiAliasing.name, "4X");
    render.setQualityLevel(3);
    render.setMsaaSamples(4);
    for (int i = 0; i < frames && !probe.finished(); ++i) {
        if (player) {
            player(i, store);
        }
        probe.update(machine.frameSeconds(render.qualityLevel(), render.msaaSamples(), cap), {});
    }
    EXPECT_TRUE(probe.finished());
    return {store.getString(kGraphicS.name), store.getString(kAntiAliasing.name), cap,
            probe.rung()};
}

// Each machine ends on the first rung that keeps its pace, and the store holds that rung.
TEST(QualityProbe, StepsDownUntilTheFramesKeepThePace) {
    const struct {
        const char* what;
        Machine machine;
        int vsync;
        Outcome want;
    } cases[] = {
        {"a fast machine keeps the game's choice",
         {[](int, int, float) { return 1.0f / 60.0f; }},
         0,
         {"Medium", "4X", 0.0f, 0}},
        {"slow at Medium, fast at Low",
         {[](int q, int, float) { return q > 1 ? 0.05f : 1.0f / 60.0f; }},
         0,
         {"Low", "4X", 0.0f, 1}},
        {"multisampling is what costs",
         {[](int, int msaa, float) { return msaa > 0 ? 0.03f : 0.017f; }},
         0,
         {"Low", "Disabled", 0.0f, 2}},
        {"fill rate: only fewer pixels help",
         {[](int, int, float cap) { return cap > 0.0f && cap <= 1.0f ? 0.016f : 0.04f; }},
         0,
         {"Low", "Disabled", 1.0f, 4}},
        {"hopeless: the cheapest rung stays",
         {[](int, int, float) { return 0.2f; }},
         0,
         {"Low", "Disabled", 1.0f, 4}},
        // Waiting for two vertical blanks paces frames at 1/30 s: that is no slowness.
        {"paced by the vertical sync",
         {[](int, int, float) { return 1.0f / 30.0f; }},
         2,
         {"Medium", "4X", 0.0f, 0}},
    };
    for (const auto& c : cases) {
        const Outcome got = probe(c.machine, c.vsync);
        EXPECT_EQ(got.quality, c.want.quality) << c.what;
        EXPECT_EQ(got.antiAliasing, c.want.antiAliasing) << c.what;
        EXPECT_EQ(got.cap, c.want.cap) << c.what;
        EXPECT_EQ(got.rung, c.want.rung) << c.what;
    }
}

// A frame of a scene load among quick ones does not count as a slow machine.
TEST(QualityProbe, OneLongFrameIsNoSlowMachine) {
    int frame = 0;
    const Machine hitch{[&frame](int, int, float) { return ++frame == 45 ? 0.5f : 1.0f / 60.0f; }};
    EXPECT_EQ(probe(hitch, 0).rung, 0);
}

// The player's own choice, made while the probe measures, is never overwritten.
TEST(QualityProbe, ThePlayersChoiceEndsIt) {
    const Machine slow{[](int, int, float) { return 0.1f; }};
    const Outcome got = probe(slow, 0, 2000, [](int frame, Store& store) {
        if (frame == 150) {
            store.setString(kGraphicS.name, "Ultra");
        }
    });
    EXPECT_EQ(got.quality, "Ultra");
    EXPECT_LE(got.rung, 2);
}

}  // namespace
}  // namespace ch
