#include "app/ServiceTable.h"

#include <array>
#include <vector>

#include "app/DataPaths.h"
#include "engine/ads/LocalAdService.h"
#include "engine/audio/SdlAudio.h"
#include "engine/net/EndpointPolicy.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/render/EffectsRelay.h"
#include "engine/store/SqliteStore.h"

namespace ch {

namespace {
using Service = ServiceRow::Service;

bool always(const ServiceSetup&) {
    return true;
}

// The player's store in the data folder, or the file --store names.
bool openStore(ServiceSetup& setup) {
    const std::filesystem::path path = setup.options.storePath.empty()
                                           ? dataDirectory() / "store.db"
                                           : std::filesystem::path(setup.options.storePath);
    auto store = SqliteStore::open(path, setup.log, &setup.error);
    if (!store) {
        return false;
    }
    setup.storeFile = store.get();
    setup.services.store = std::move(store);
    return true;
}

// Sound and drawn effects only with the window: unattended runs never touch the machine's
// devices.
bool attended(const ServiceSetup& setup) {
    return !setup.session.unattended();
}
bool openDevices(ServiceSetup& setup) {
    auto audio = std::make_unique<SdlAudio>(setup.log);
    setup.audio = audio.get();
    setup.services.audio = std::move(audio);
    auto relay = std::make_unique<EffectsRelay>();
    setup.effects = relay.get();
    setup.services.effects = std::move(relay);
    return true;
}

// Rewarded videos: nobody is there to press close in an unattended run, so videos end by
// themselves (watched through unless --ad-outcome says otherwise); in a window the player
// closes them or waits, unless --ad-outcome is given.
bool makeAds(ServiceSetup& setup) {
    LocalAdSettings settings;
    const std::string& outcome = setup.options.adOutcome;
    if (outcome == "watch") {
        settings.automatic = AdOutcome::Watch;
    } else if (outcome == "close") {
        settings.automatic = AdOutcome::Close;
    } else if (outcome == "fail") {
        settings.automatic = AdOutcome::Fail;
    } else if (setup.session.unattended()) {
        settings.automatic = AdOutcome::Watch;
    }
    settings.seed = setup.options.seed;
    setup.services.ads = std::make_unique<LocalAdService>(settings);
    return true;
}

// An endpoint that would carry the install's secret in the clear over the network.
bool refusedEndpoint(const ServiceSetup& setup) {
    return !setup.endpoint.empty() && !sendsSecretsSafely(setup.endpoint);
}
bool refuse(ServiceSetup& setup) {
    setup.log.report("score server: refusing " + setup.endpoint +
                     " (plain HTTP to another machine); use https:// - the leaderboard "
                     "stays offline");
    setup.endpoint.clear();
    setup.services.http = std::make_unique<OfflineHttpClient>();
    return true;
}

// A scenario talks to a score server only when it is given one.
bool scenarioWithoutEndpoint(const ServiceSetup& setup) {
    return setup.endpoint.empty() && setup.session.mode == RunMode::Scenario;
}
bool offline(ServiceSetup& setup) {
    setup.endpoint.clear();
    setup.services.http = std::make_unique<OfflineHttpClient>();
    return true;
}

// Rows that win over the platform's.
constexpr std::array kFirstRows{
    ServiceRow{Service::WebClient, refusedEndpoint, refuse},
    ServiceRow{Service::WebClient, scenarioWithoutEndpoint, offline},
};
// The shared ways, where no platform row provided the service; the leaderboard stays offline
// when no row could reach a score server.
constexpr std::array kLastRows{
    ServiceRow{Service::Store, always, openStore},
    ServiceRow{Service::Devices, attended, openDevices},
    ServiceRow{Service::Ads, always, makeAds},
    ServiceRow{Service::WebClient, always, offline},
};
}  // namespace

bool chooseServices(ServiceSetup& setup) {
    std::vector<ServiceRow> rows(kFirstRows.begin(), kFirstRows.end());
    const auto platform = platformServiceRows();
    rows.insert(rows.end(), platform.begin(), platform.end());
    rows.insert(rows.end(), kLastRows.begin(), kLastRows.end());
    for (const Service service :
         {Service::Store, Service::Devices, Service::Ads, Service::WebClient}) {
        for (const ServiceRow& row : rows) {
            if (row.service != service || !row.applies(setup)) {
                continue;
            }
            if (row.make(setup)) {
                break;
            }
            if (!setup.error.empty()) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace ch
