#pragma once

#include <string>

#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/PanelGroup.h"
#include "platform/SceneObject.h"

namespace ch {

/// The panels of the end of a run: the lose card with the run's outcome, the second-chance
/// offer with its ring, the info menu and the closing fade. Each phase's frame slides its panels
/// and tells when the phase is over; which phase runs is the ball controller's business (its
/// `RunPhase`), which hands the panels the run scene's parts.
///
/// Panels slide toward their goal by a linear interpolation with the factor 2 x the frame's
/// game delta (clamped to 1), fast at first and then ever more slowly; a panel has arrived once
/// its x, rounded, is the goal's x, rounded.
class EndOfRunPanels {
  public:
    struct Parts {
        SceneObject* inRunDisplay = nullptr;  ///< slides away at the loss
        SceneObject* losePanel = nullptr;
        SceneObject* offerMenu = nullptr;
        SceneObject* infoMenu = nullptr;
        SceneObject* parking = nullptr;     ///< off screen, where the panels wait to come
        SceneObject* hidePoint = nullptr;   ///< off screen, where leaving panels go
        SceneObject* shownPoint = nullptr;  ///< on screen, where coming panels go
        Image* ring = nullptr;              ///< counts the offer down
        Button* skipButton = nullptr;
        PanelGroup* cover = nullptr;  ///< the full-screen fade
        Label* scoreLabel = nullptr;
        Label* crystalLabel = nullptr;
        SceneObject* newBestMark = nullptr;  ///< on the final card; shown for a beaten best
    };

    EndOfRunPanels() = default;
    explicit EndOfRunPanels(Parts parts) : parts_(parts) {}

    /// Writes the run's score on the lose card, and the text of the in-run crystal label (when
    /// there is one) beside it; marks a beaten best on the final card.
    void showOutcome(const std::string& score, const Label* runCrystals, bool newBest);
    /// A frame of the offer: the in-run display leaves, the lose card and the offer menu come;
    /// once the menu stands in place the ring drains by 0.005 and the skip button works. True
    /// when the ring is empty.
    bool offerFrame(float deltaTime);
    /// A frame of the info phase: the offer menu leaves, the info menu comes. True once the
    /// info menu stands in place.
    bool infoFrame(float deltaTime);
    /// A frame of the closing fade: the cover rises by 0.01. True once it covers the screen.
    bool closingFadeFrame();
    /// A second chance: the in-run display comes back on screen, and the lose card, the offer
    /// menu and the info menu go back to their parking place, to come again at the next loss.
    void putAway();

  private:
    Parts parts_;
};

}  // namespace ch
