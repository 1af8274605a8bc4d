#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/SceneNames.h"
#include "game/run/Player.h"
#include "platform/SceneId.h"
#include "support/SharedCatalog.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

// Every scene the game builds holds every object the names header lists for it, and no
// behaviour finds one it requires missing (each would say so in the log and switch itself off).
TEST(SceneNames, EverySceneHoldsTheObjectsCodeFindsByName) {
    for (int index = 0; index < static_cast<int>(names::kSceneNames.size()); ++index) {
        SCOPED_TRACE("scene " + std::to_string(index));
        test::TestWorld world([](int i, Scene& scene) { test::sharedCatalog().build(i, scene); });
        world.start(index);
        world.frames(2);
        for (const char* name : names::kSceneNames[static_cast<std::size_t>(index)]) {
            EXPECT_NE(world.scene().find(name), nullptr) << name;
        }
        for (const std::string& line : world.log().lines()) {
            EXPECT_EQ(line.find("switched off"), std::string::npos) << line;
        }
    }
}

// The leaderboard scene shows all ten rows, the run's final card the first five.
TEST(SceneNames, TheBoardsRowsAreWhereTheControllersWriteThem) {
    const struct {
        SceneId scene;
        std::size_t rows;
    } cases[] = {{SceneId::Leaderboard, 10}, {SceneId::Run, 5}};
    for (const auto& c : cases) {
        test::TestWorld world([](int i, Scene& scene) { test::sharedCatalog().build(i, scene); });
        world.start(toIndex(c.scene));
        for (std::size_t k = 0; k < names::kBoardRows.size(); ++k) {
            EXPECT_EQ(world.scene().find(names::kBoardRows[k]) != nullptr, k < c.rows)
                << toIndex(c.scene) << " " << names::kBoardRows[k];
        }
    }
}

// A behaviour whose required object is missing says so once and is switched off.
TEST(SceneNames, AMissingRequiredObjectSwitchesItsBehaviourOffWithOneLine) {
    test::TestWorld world([](int i, Scene& scene) {
        test::sharedCatalog().build(i, scene);
        // The run without its column: the ball controller cannot work.
        scene.find(names::kColumn)->setName("elsewhere");
    });
    world.start(toIndex(SceneId::Run));
    world.frames(3);
    const auto lines = world.log().lines();
    const auto offs = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("\"PlatformRotator\"") != std::string::npos &&
               l.find("switched off") != std::string::npos;
    });
    // The ball controller and the drag hint both need the column.
    EXPECT_EQ(offs, 2);
    EXPECT_FALSE(world.object(names::kBall).get<Player>()->enabled());
}

}  // namespace
}  // namespace ch
