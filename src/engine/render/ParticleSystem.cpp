/*
 * Holds sparks and puffs in one list: emit() appends them with randomly varied looks and speeds,
 * update() moves them and removes the expired, and spriteOf() works out size and colour from age
 * without changing the particle. The random draws share one seed, so adding or reordering a draw
 * changes those after it.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace ch {

float ParticleSystem::random01() {
    // xorshift32: the look of sparks needs no quality randomness, and the game's own generator
    // must not be touched by drawing.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(seed_ >> 8) / 16777216.0f;
}

void ParticleSystem::emit(const ParticleEffect& effect, Vec3 position, Quat rotation, float budget,
                          int maxAlive) {
    const int wanted = static_cast<int>(std::lround(static_cast<float>(effect.count) * budget));
    // With 190 alive and a cap of 200, 10 fit; a cap lowered below the living count gives 0, not a
    // negative room.
    const int room = std::max(0, maxAlive - static_cast<int>(particles_.size()));
    const int n = std::min(wanted, room);
    const Vec3 up = rotation * Vec3(0.0f, 1.0f, 0.0f);
    const Vec3 side = rotation * Vec3(1.0f, 0.0f, 0.0f);
    const Vec3 ahead = rotation * Vec3(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < n; ++i) {
        Particle p;
        p.position = position;
        // A few sparks run white-hot; the rest keep the effect's colour.
        const float heat = random01();
        // About one in five moves 0.6 of the way to white: a channel of 0.5 becomes 0.8.
        const float w = heat > 0.8f ? 0.6f : 0.0f;
        p.color = {effect.color.r + (1.0f - effect.color.r) * w,
                   effect.color.g + (1.0f - effect.color.g) * w,
                   effect.color.b + (1.0f - effect.color.b) * w, effect.color.a};
        p.life = effect.lifetime * (0.6f + 0.4f * random01());
        p.size = effect.size * (0.7f + 0.6f * random01());
        if (effect.style == ParticleEffect::Style::Burst) {
            // Evenly over the sphere.
            const float z = random01() * 2.0f - 1.0f;
            // An even height and an even angle cover the sphere evenly; two even angles would
            // crowd the poles.
            const float a = random01() * 6.2831853f;
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            const Vec3 dir(r * std::cos(a), z, r * std::sin(a));
            p.velocity = dir * effect.speed * (0.35f + 0.65f * random01());
            p.drag = 1.8f;
            p.gravity = -3.0f;
        } else {
            // A ring in the plane the effect stands on, a little lifted.
            const float a = (static_cast<float>(i) + random01() * 0.8f) /
                            static_cast<float>(std::max(n, 1)) * 6.2831853f;
            // Each particle keeps to its own slice of the circle: with 8, slices are 45 degrees
            // and the jitter stays below 36.
            const Vec3 dir = side * std::cos(a) + ahead * std::sin(a) + up * (0.15f * random01());
            p.velocity = dir * effect.speed * (0.5f + 0.5f * random01());
            p.drag = 4.0f;
            p.gravity = 0.4f;
            p.grows = true;
        }
        particles_.push_back(p);
    }
}

void ParticleSystem::update(float seconds) {
    if (seconds <= 0.0f) {
        return;
    }
    for (Particle& p : particles_) {
        p.age += seconds;
        // Without the floor at 0, a long step would reverse the motion: at drag 4, anything over
        // 0.25 seconds.
        p.velocity *= std::max(0.0f, 1.0f - p.drag * seconds);
        p.velocity.y += p.gravity * seconds;
        p.position += p.velocity * seconds;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

ParticleSystem::Sprite ParticleSystem::spriteOf(const Particle& p) {
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    Sprite s;
    s.position = p.position;
    // Puffs swell to 2.6 times their size, their alpha peaking at a quarter of their life; sparks
    // shrink to 0.4, with a quarter of their alpha left at half-life.
    if (p.grows) {
        s.size = p.size * (1.0f + 1.6f * t);
        s.color = p.color.withAlpha(p.color.a * 0.55f * std::sin(3.14159265f * std::sqrt(t)));
    } else {
        s.size = p.size * (1.0f - 0.6f * t);
        const float fade = 1.0f - t;
        s.color = p.color.withAlpha(p.color.a * fade * fade);
    }
    return s;
}

}  // namespace ch
