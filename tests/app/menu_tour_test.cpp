#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/MenuTour.h"
#include "game/progression/StoreKeys.h"
#include "support/SharedCatalog.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

// The walk through the menus, headless: it buys in the market and in the upgrade shop, looks for
// its row (the test's web client answers nothing, so there is none), and comes back.
TEST(MenuTour, WalksTheMenusBuyingWhatTheBalancePaysFor) {
    test::TestWorld world([](int i, Scene& scene) { test::sharedCatalog().build(i, scene); });
    write(world.store(), kCurrentMoney, 115.0f);
    write(world.store(), kUserName, "tourist");
    world.start(0);
    std::ostringstream out;
    std::vector<std::string> shots;
    MenuTour tour(world.engine(), out, [&](const std::string& name) {
        if (shots.empty() || shots.back() != name) {
            shots.push_back(name);
        }
    });
    for (int i = 0; i < 20000 && !tour.finished(); ++i) {
        tour.beforeFrame();
        world.frames(1);
    }
    ASSERT_TRUE(tour.finished()) << out.str();
    EXPECT_EQ(out.str(),
              "tour: market bought \"Ball With Parallel Lines\" for 100 crystals (balance 115 -> "
              "15)\n"
              "tour: shop bought jetpack level 1 for 10 crystals (balance 15 -> 5)\n"
              "tour: leaderboard has no row for tourist\n"
              "tour: done\n");
    EXPECT_TRUE(tour.failed());  // no row
    EXPECT_EQ(shots, (std::vector<std::string>{"menu", "market", "market-bought", "shop",
                                               "leaderboard", "menu-end"}));
    EXPECT_EQ(world.engine().sceneIndex(), 0);
}

}  // namespace
}  // namespace ch
