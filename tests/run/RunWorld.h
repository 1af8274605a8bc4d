#pragma once
// The real run scene on a real headless engine, with the handles the run's tests reach for.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "content/SceneCatalog.h"
#include "game/SceneNames.h"
#include "game/course/CreatePlatform.h"
#include "game/course/PowerUpToken.h"
#include "game/run/Player.h"
#include "game/run/RotatingMil.h"
#include "platform/Scene.h"
#include "support/SharedCatalog.h"
#include "support/TestWorld.h"

namespace ch::test {

class RunWorld {
  public:
    using Tweak = std::function<void(Scene&)>;

    /// `tweak` runs on the freshly built run scene, before its creation steps.
    explicit RunWorld(SystemLanguage language = SystemLanguage::English, Tweak tweak = {},
                      std::uint64_t seed = 1)
        : world(
              [this](int index, Scene& scene) {
                  sharedCatalog().build(index, scene);
                  if (index == 1 && tweak_) {
                      tweak_(scene);
                  }
              },
              language, seed),
          tweak_(std::move(tweak)) {}

    TestWorld world;

    Store& store() { return world.store(); }
    void start() { world.start(1); }
    void frames(int n = 1) { world.frames(n); }
    SceneObject& object(std::string_view name) { return world.object(name); }
    Player& player() { return *object(names::kBall).get<Player>(); }
    CreatePlatform& generator() { return *object(names::kCourse).get<CreatePlatform>(); }
    RotatingMil& column() { return *object(names::kColumn).get<RotatingMil>(); }
    Engine& engine() { return world.engine(); }

    /// A finger goes down now and lifts after the next frame.
    void tap() {
        engine().pushPointer({PointerEvent::Kind::Down, 0, {0.0f, -560.0f}});
        frames(1);
        engine().pushPointer({PointerEvent::Kind::Up, 0, {0.0f, -560.0f}});
    }

    /// Frames until the start panel is fully shown; the number of frames run.
    int waitForStartPanel() {
        int n = 0;
        while (player().parts().startPanel->opacity() != 1.0f && n < 200) {
            frames(1);
            ++n;
        }
        return n;
    }

    /// Fade-in, tap, and the 20 frames of the start transition: the first hop is in the air.
    void beginRun() {
        waitForStartPanel();
        tap();
        frames(19);
        ASSERT_FALSE(player().rb()->isKinematic());
    }

    /// A copy of a token, as the course lays it, for the ball to enter: named as the copies
    /// are, and of the kind its name says.
    SceneObject& token(const std::string& name, Vec3 at = {0.0f, 2.84f, 2.5f}) {
        SceneObject& o = world.scene().create(name);
        o.setPosition(at);
        using Kind = PowerUpToken::Kind;
        if (name.starts_with("Jetpack")) {
            o.add<PowerUpToken>(Kind::Jetpack);
        } else if (name.starts_with("DoubleJump")) {
            o.add<PowerUpToken>(Kind::DoubleJump);
        } else if (name.starts_with("x2Score")) {
            o.add<PowerUpToken>(Kind::X2Score);
        }
        return o;
    }

    /// The ball enters the loss zone's trigger volume.
    void enterLossZone() { player().onTriggerEnter(object(names::kLoseZone)); }
    /// The ball comes to rest on the loss zone's solid body.
    void restOnLossZone() { player().onCollisionEnter(object(names::kLoseCore)); }

    /// What a rewarded video watched to the end does to the run (the ad driver's resume).
    void resume() { player().resumeAtMarker(); }

    /// Platforms of the course alive now.
    int platforms() {
        const auto& kids = object(names::kColumn).children();
        return static_cast<int>(std::count_if(kids.begin(), kids.end(), [](const SceneObject* c) {
            return c->compareTag("ground") && !c->destroyed();
        }));
    }

    /// A platform of the course standing at z (the first found).
    SceneObject* platformAt(float z) {
        for (SceneObject* c : object(names::kColumn).children()) {
            if (c->compareTag("ground") && c->position().z == z) {
                return c;
            }
        }
        return nullptr;
    }

    /// Posts of a best score under `name`: the leaderboard's log line, or a form sent.
    int scorePosts(const std::string& name) {
        const auto lines = world.log().lines();
        int n = static_cast<int>(std::count(lines.begin(), lines.end(), "ReportScore " + name));
        for (const auto& s : world.http().sent) {
            n += s.field("action") == "AddScore" && s.field("username") == name;
        }
        return n;
    }

  private:
    Tweak tweak_;
};

}  // namespace ch::test
