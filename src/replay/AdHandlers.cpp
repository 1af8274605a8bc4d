#include "replay/AdHandlers.h"

namespace ch {

void AdHandlers::dispatch(Event event, const std::string& message, const AdReward& reward) const {
    // A handler may subscribe more; copies keep the walk over the lists as they were.
    auto call = [](auto list, auto&&... args) {
        for (const auto& h : list) {
            if (h) {
                h(args...);
            }
        }
    };
    switch (event) {
        case Event::Loaded:
            call(loaded_);
            break;
        case Event::FailedToLoad:
            call(failedToLoad_, message);
            break;
        case Event::Opening:
            call(opening_);
            break;
        case Event::FailedToShow:
            call(failedToShow_, message);
            break;
        case Event::UserEarnedReward:
            call(earnedReward_, reward);
            break;
        case Event::Closed:
            call(closed_);
            break;
    }
}

}  // namespace ch
