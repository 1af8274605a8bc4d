/*
 * Stands in for one ad of the recorded run. load() and show() raise no events; they note what the
 * game asked for, and deliver() checks each recorded event against those notes before passing it
 * to the game's handlers. Which ad is on screen is state shared through the service, set by show()
 * and cleared on close or destruction.
 */
#include "replay/ReplayedAd.h"

#include "replay/ReplayedAds.h"

namespace ch {

ReplayedAd::~ReplayedAd() {
    // The service holds plain pointers to its ads, which would dangle without this.
    service_.forget(*this);
}

void ReplayedAd::show() {
    // As the game's service does: a video is shown once, and never over another.
    if (loaded_ && service_.showing() == nullptr) {
        loaded_ = false;
        opened_ = false;
        rewarded_ = false;
        service_.showing(this);
    } else {
        // A recorded FailedToShow answers this later; deliver() takes one off the count for each.
        ++failedShows_;
    }
}

std::string ReplayedAd::deliver(ReplayOutcome::AdEvent event) {
    using Event = ReplayOutcome::AdEvent;
    std::string unfit;
    const bool mine = service_.showing() == this;
    switch (event) {
        case Event::Loaded:
        case Event::FailedToLoad:
            if (requests_ == 0) {
                unfit = "an ad answered a request it never made";
            } else {
                --requests_;
                // A failed load does not undo an earlier successful one.
                loaded_ = loaded_ || event == Event::Loaded;
            }
            break;
        case Event::Opening:
            if (!mine || opened_) {
                unfit = "an ad opened that was not shown";
            }
            opened_ = true;
            break;
        case Event::FailedToShow:
            if (failedShows_ == 0) {
                unfit = "an ad failed to show without being shown";
            } else {
                --failedShows_;
            }
            break;
        case Event::UserEarnedReward:
            if (!mine || !opened_ || rewarded_) {
                unfit = "a reward without a video playing";
            }
            rewarded_ = true;
            break;
        case Event::Closed:
            if (!mine || !opened_) {
                unfit = "a video closed that was not playing";
            }
            // Cleared before the dispatch below, so a handler that shows another ad on this event
            // finds the screen free.
            if (mine) {
                service_.showing(nullptr);
            }
            break;
    }
    // The game hears what the recorded run heard, fitting or not: a watched replay plays on.
    handlers_.dispatch(event, "replayed", AdReward{"Reward", 1.0});
    return unfit;
}

}  // namespace ch
