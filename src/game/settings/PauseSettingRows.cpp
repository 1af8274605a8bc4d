/*
 * Builds each row from two callbacks, one that words it for a given language and one that moves
 * its setting on. No row keeps a value of its own: captions are worded from the language passed in
 * and from the store, and a press works out the next choice from the present one. A change made
 * elsewhere therefore shows the next time a caption is asked for.
 */
#include "game/settings/PauseSettingRows.h"

#include <cmath>
#include <string>

#include "game/progression/StoreKeys.h"
#include "game/settings/LanguageChoice.h"
#include "game/settings/SoundLevels.h"
#include "platform/Game.h"

namespace ch {

namespace {

bool turkish(SystemLanguage language) {
    return language == SystemLanguage::Turkish;
}

// The levels a press steps through, from full down (0 to 1).
float nextLevel(float level) {
    // The bounds lie midway between the steps, so a level in between moves on as its nearest step
    // does: 0.8 goes to 0.5, 0.6 goes to 0 and 0.2 goes up to 1.
    if (level > 0.75f) {
        return 0.5f;
    }
    if (level > 0.25f) {
        return 0.0f;
    }
    return 1.0f;
}

PauseSetting levelRow(Game& game, FloatKey attenuation, const char* english,
                      const char* turkishWord) {
    return {[&game, attenuation, english, turkishWord](SystemLanguage language) {
                const long percent = std::lround(storedLevel(game.store(), attenuation) * 100.0f);
                // Turkish writes the percent sign first.
                return turkish(language)
                           ? std::string(turkishWord) + ": %" + std::to_string(percent)
                           : std::string(english) + ": " + std::to_string(percent) + "%";
            },
            [&game, attenuation] {
                Store& store = game.store();
                // The store holds what is taken off the level: a press at full stores 0.5, at half
                // 1 and at silent 0. The write comes first because the next call applies what is
                // stored.
                write(store, attenuation, 1.0f - nextLevel(storedLevel(store, attenuation)));
                applyStoredLevels(store, game.audio());
            }};
}

}  // namespace

std::vector<PauseSetting> pauseSettingRows(Game& game) {
    std::vector<PauseSetting> rows;
    rows.push_back({[](SystemLanguage language) {
                        return turkish(language) ? std::string("DİL: TÜRKÇE")
                                                 : std::string("LANGUAGE: ENGLISH");
                    },
                    [&game] {
                        // Other counts as not Turkish, so a press moves from it to Turkish.
                        const SystemLanguage other = turkish(game.language())
                                                         ? SystemLanguage::English
                                                         : SystemLanguage::Turkish;
                        write(game.store(), kLanguage, std::string(languageCode(other)));
                        game.setLanguage(other);
                    }});
    rows.push_back({[&game](SystemLanguage language) {
                        const bool on = read(game.store(), kVibrationOff) == 0;
                        if (turkish(language)) {
                            return std::string("TİTREŞİM: ") + (on ? "AÇIK" : "KAPALI");
                        }
                        return std::string("VIBRATION: ") + (on ? "ON" : "OFF");
                    },
                    [&game] {
                        Store& store = game.store();
                        write(store, kVibrationOff, read(store, kVibrationOff) == 0 ? 1 : 0);
                    }});
    rows.push_back(levelRow(game, kSoundAttenuation, "SOUND", "SES"));
    rows.push_back(levelRow(game, kMusicAttenuation, "MUSIC", "MÜZİK"));
    return rows;
}

}  // namespace ch
