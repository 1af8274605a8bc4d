/*
 * Builds the templates once in the constructor and afterwards only hands out references to them.
 * Each template holds a name and a recipe that puts the tag, collider and mesh on a blank object.
 * Platforms are found by skin number less one, tokens by their enum value.
 */
#include "content/scenes/CourseTemplates.h"

#include <algorithm>

#include "game/course/PowerUpToken.h"
#include "platform/Collider.h"
#include "platform/MeshRenderer.h"
#include "platform/SceneObject.h"

namespace ch {

CourseTemplates::CourseTemplates(const GameAssets& assets) {
    for (int skin = 1; skin <= 5; ++skin) {
        // The recipe holds assets by reference and skin by value: the assets must outlive any use
        // of it, while the loop counter need not.
        platforms_[static_cast<std::size_t>(skin - 1)] = std::make_unique<ObjectTemplate>(
            "Platform" + std::to_string(skin), [&assets, skin](SceneObject& o) {
                o.setTag("ground");
                o.add<Collider>(Collider::boxShape(GameAssets::kPlatformHalfExtents));
                o.add<MeshRenderer>(assets.platformMesh(skin), assets.platformMaterial(skin));
            });
    }
    using Kind = PowerUpToken::Kind;
    const struct {
        GameAssets::Token token;
        const char* name;
        Kind kind;
    } kinds[] = {{GameAssets::Token::Jetpack, "Jetpack", Kind::Jetpack},
                 {GameAssets::Token::DoubleJump, "DoubleJump", Kind::DoubleJump},
                 {GameAssets::Token::X2Score, "x2Score", Kind::X2Score}};
    for (const auto& k : kinds) {
        // The enum value picks the slot, so the three tokens must number 0 to 2 whatever the order
        // of the table.
        tokens_[static_cast<std::size_t>(k.token)] = std::make_unique<ObjectTemplate>(
            k.name, [&assets, token = k.token, kind = k.kind](SceneObject& o) {
                o.setTag("token");
                o.add<PowerUpToken>(kind);
                // The top of a hop passes about half a unit above a token on the top side.
                o.add<Collider>(Collider::boxShape(Vec3(0.8f), true));
                o.add<MeshRenderer>(assets.tokenMesh(token), assets.tokenMaterial(token));
            });
    }
}

const ObjectTemplate& CourseTemplates::platform(int skin) const {
    // Out-of-range skins fall to the nearest end: 0 gives slot 0, 9 gives slot 4.
    return *platforms_[static_cast<std::size_t>(std::clamp(skin, 1, 5) - 1)];
}

const ObjectTemplate& CourseTemplates::token(GameAssets::Token token) const {
    return *tokens_[static_cast<std::size_t>(token)];
}

}  // namespace ch
