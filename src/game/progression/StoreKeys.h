#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/Store.h"

namespace ch {

// Every key the game keeps in the store, each with the one kind it is read and written as. Game
// code goes through read() and write() below with these keys, so a key cannot be used as the
// wrong kind, and a value of another type does not convert silently (write 5.0f, not 5, to a
// float key). A missing key reads as 0, 0 or "", which each key takes as "not set yet".

struct IntKey {
    std::string_view name;
};
struct FloatKey {
    std::string_view name;
};
struct StringKey {
    std::string_view name;
};

/// Crystal balance: always a whole number >= 0; missing is 0.
inline constexpr FloatKey kCurrentMoney{"CurrentMoney"};
/// Best run score so far, only ever replaced by a higher one; missing is 0.
inline constexpr FloatKey kCurrentHighScore{"CurrentHighScore"};
/// Equipped ball 1 to 5 (Default, Parallel Lines, Special, Special 2, Varnlock); 0 counts as 1.
inline constexpr IntKey kCurrentBall{"CurrentBall"};
/// Equipped trail 1 to 5 (Default, Bubble, Rainbow, Flag, Varnlock); 0 counts as 1.
inline constexpr IntKey kCurrentTrail{"CurrentTrail"};
/// Equipped platform skin 1 to 5 (Default, Neons, Half Star, Sun, Varnlock); 0 counts as 1.
inline constexpr IntKey kCurrentPlatform{"CurrentPlatform"};
/// Flag of the flag trail, 1 to 6 (Turkey, USA, Russia, China, India, Italy); 0: no flag, so
/// the flag trail shows nothing.
inline constexpr IntKey kTrailCountry{"TrailCountry"};
/// Sky 0 to 2; missing is the first sky.
inline constexpr IntKey kCurrentSkybox{"CurrentSkybox"};
/// Jetpack upgrade level 0 to 8 (8 the top); missing is level 0.
inline constexpr IntKey kCurrentJetpack{"CurrentJetpack"};
/// Double-jump upgrade level 0 to 8; missing is level 0.
inline constexpr IntKey kCurrentDoubleJump{"CurrentDoubleJump"};
/// x2 speed upgrade level 0 to 8; missing is level 0.
inline constexpr IntKey kCurrentX2Speed{"Currentx2Speed"};
/// The player's leaderboard name; "" means none yet (the menu then makes one up).
inline constexpr StringKey kUserName{"UserName"};
/// Drag sensitivity, the slider's value; 0 means not set and acts as 50 (turn speed 25).
inline constexpr FloatKey kSensAmount{"SensAmount"};
/// Graphics quality "Low", "Medium", "High" or "Ultra"; any other text, "" included, applies
/// nothing.
inline constexpr StringKey kGraphicS{"GraphicS"};
/// Vertical sync "Disabled" or "Enabled"; any other text, "" included, applies nothing.
inline constexpr StringKey kVSyncS{"vSyncS"};
/// Anti-aliasing "Disabled", "2X", "4X" or "8X"; any other text, "" included, applies nothing.
inline constexpr StringKey kAntiAliasing{"antiAliasing"};
/// Particle effects: 0 (and missing) shown, 1 hidden - the reverse of what the name says.
inline constexpr IntKey kEnabledParticles{"EnabledParticles"};
/// 1 once the market's tutorial panel was dismissed; 0 shows it.
inline constexpr IntKey kMarketInfo{"MarketInfo"};
/// 1 once the upgrade shop's tutorial panel was dismissed; 0 shows it.
inline constexpr IntKey kTokenInfo{"TokenInfo"};
/// 1 once the hidden user-name code was used; the crystal gift is given only while 0.
inline constexpr IntKey kKorvune{"Korvune"};
/// Running total kept by the menu controller's AddScore; nothing reads it.
inline constexpr IntKey kScore{"score"};

/// This install's secret for the score server (hex digits): proves that a leaderboard name is
/// this player's when posting or deleting under it. Made on first need from the system's strong
/// random source; never logged or shown, and kept out of kAllKeys so that tools walking the
/// keys do not print it.
inline constexpr StringKey kInstallKey{"InstallKey"};

/// How far the settings' sound and music sliders turn the sound effects and the music down: 0
/// (and missing) full level, 1 silent. Stored as the turn-down rather than the level so that a
/// fresh install plays at full level and a slider pulled to 0 stays silent. Not among kAllKeys,
/// which are the game's state of play.
inline constexpr FloatKey kSoundAttenuation{"SoundAttenuation"};
inline constexpr FloatKey kMusicAttenuation{"MusicAttenuation"};

/// 1 once the player has turned the column in a run: the run's first-run hint (a hand showing
/// the drag) is shown while 0, so once per install. Not among kAllKeys, the game's state of play.
inline constexpr IntKey kDragHintDone{"DragHintDone"};

/// The best run's replay (the replay file in base64url), kept beside "CurrentHighScore" when a run
/// raises it. Not among kAllKeys, and no part of a run's recorded start or of the state hash: a
/// replay does not hold the one before it.
inline constexpr StringKey kBestRunReplay{"BestRunReplay"};

/// 1 while a post of the best score reached no score server (offline): the best is posted again
/// once the server answers, and at the next start; 0 (and missing) once one was answered. Not
/// among kAllKeys, the game's state of play: what the server has heard is the network's.
inline constexpr IntKey kScoreUnposted{"ScoreUnposted"};

/// The ticket and the replay (base64url) the best score was posted with, kept from the post of
/// the run that raised it until the score server gave its verdict on them, so that the very same
/// run is posted again after "being verified" or "busy", in this session or the next. Empty when
/// no verdict is awaited. Not among kAllKeys, and no part of a run's recorded start or of the
/// state hash, as "BestRunReplay".
inline constexpr StringKey kBestRunTicket{"BestRunTicket"};
inline constexpr StringKey kBestRunPosted{"BestRunPosted"};

/// 1 when the player turned vibration off in the settings; 0 (and missing) the device gives its
/// short pulses on a landing, a pickup and the loss. Not among kAllKeys, the game's state of play.
inline constexpr IntKey kVibrationOff{"VibrationOff"};

/// The best score of today's course (a run from a daily ticket) and its day, in days since
/// 1970-01-01 (UTC) by the ticket's issue time: a run on a new day starts from 0. Posted to
/// today's board when it rises. Not among kAllKeys.
inline constexpr FloatKey kDailyBest{"DailyBest"};
inline constexpr IntKey kDailyBestDay{"DailyBestDay"};

/// The display language the player chose in the settings: "en" English, "tr" Turkish; "" (and
/// missing, and any other text) the system's language. Not among kAllKeys, the game's state of
/// play.
inline constexpr StringKey kLanguage{"Language"};

/// Any one of the keys above, for tools that walk all of them.
using AnyKey = std::variant<IntKey, FloatKey, StringKey>;

/// All keys of the game's state, in the order listed above (the install secret is not one).
inline constexpr std::array<AnyKey, 20> kAllKeys{
    kCurrentMoney,      kCurrentHighScore, kCurrentBall,   kCurrentTrail,
    kCurrentPlatform,   kTrailCountry,     kCurrentSkybox, kCurrentJetpack,
    kCurrentDoubleJump, kCurrentX2Speed,   kUserName,      kSensAmount,
    kGraphicS,          kVSyncS,           kAntiAliasing,  kEnabledParticles,
    kMarketInfo,        kTokenInfo,        kKorvune,       kScore,
};

inline std::int32_t read(const Store& store, IntKey key) {
    return store.getInt(key.name);
}
inline float read(const Store& store, FloatKey key) {
    return store.getFloat(key.name);
}
inline std::string read(const Store& store, StringKey key) {
    return store.getString(key.name);
}

inline void write(Store& store, IntKey key, std::int32_t value) {
    store.setInt(key.name, value);
}
inline void write(Store& store, FloatKey key, float value) {
    store.setFloat(key.name, value);
}
inline void write(Store& store, StringKey key, std::string_view value) {
    store.setString(key.name, value);
}

// The equipped items. Each of the market's three categories (ball, trail, platform skin) stores
// the slot of its one equipped item, 1 to 5; the flag trail is trail 4, whose country
// kTrailCountry holds.
inline constexpr std::int32_t kItemSlots = 5;
inline constexpr std::int32_t kFlagTrail = 4;

/// The slot a category's key holds, when it is one: 1 to 5. The market goes by this: a slot
/// outside 1 to 5 (0, when nothing is stored yet) shows nothing and owns nothing.
inline std::optional<std::int32_t> storedSlot(const Store& store, IntKey category) {
    const std::int32_t slot = read(store, category);
    return slot >= 1 && slot <= kItemSlots ? std::optional(slot) : std::nullopt;
}

/// The slot a category's key equips in play: the stored slot, where nothing is stored yet (0)
/// the first. Any other value equips nothing.
inline std::optional<std::int32_t> equippedSlot(const Store& store, IntKey category) {
    return read(store, category) == 0 ? std::optional<std::int32_t>(1)
                                      : storedSlot(store, category);
}

// A value of any other type would convert silently (a float cut to an int, an int to a float);
// these make such a write fail to compile instead.
template <class T>
void write(Store&, IntKey, T) = delete;
template <class T>
void write(Store&, FloatKey, T) = delete;

}  // namespace ch
