#pragma once

#include "platform/Assets.h"
#include "platform/Behaviour.h"
#include "platform/Dropdown.h"
#include "platform/Language.h"
#include "platform/Slider.h"

namespace ch {

/// The settings screen: quality, vertical sync, anti-aliasing, particle, vibration and language
/// drop-downs, the drag sensitivity slider and three sky buttons. It sets its controls from the
/// store when the scene starts, and while the screen is open applies and stores the drop-downs'
/// choices every frame. The drop-downs show their captions in the display language and follow a
/// change of it; what is matched and stored is the English word of the row chosen.
class SettingsScript : public Behaviour {
  public:
    Dropdown* graphics = nullptr;      ///< "Low", "Medium", "High", "Ultra"
    Dropdown* vsync = nullptr;         ///< "Disabled", "Enabled"
    Dropdown* antialiasing = nullptr;  ///< "Disabled", "2X/4X/8X Multi Sampling"
    Slider* sensitivityS = nullptr;    ///< drag sensitivity; the column turns at half of it
    Dropdown* particles = nullptr;     ///< "Enabled", "Disabled"
    Dropdown* vibration = nullptr;     ///< "On", "Off": the motor's pulses in a run
    /// "English", "Türkçe": the display language, stored only once the player picks one (until
    /// then the system's stays in force).
    Dropdown* language = nullptr;
    const SkyMaterial* skybox1 = nullptr;
    const SkyMaterial* skybox2 = nullptr;
    const SkyMaterial* skybox3 = nullptr;

    void onCreate() override;
    void onFrame() override;

    /// Stores the slider's value under "SensAmount" (bound to its value-changed event).
    void sensAmountSettings();
    /// Show that sky at once and store its number (0, 1, 2) for the run.
    void SelectedSkybox1();
    void SelectedSkybox2();
    void SelectedSkybox3();

  private:
    void selectSky(const SkyMaterial* sky, int number);
    /// Every drop-down's options in the display language, keeping what each has chosen.
    void showCaptions();
    /// The language chosen on the drop-down, made the game's and stored when it differs.
    void applyLanguage();

    SystemLanguage captionsIn_ = SystemLanguage::English;
};

}  // namespace ch
