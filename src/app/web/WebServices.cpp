// The page's rows of the service table: the store in IndexedDB, and the browser's fetch to the
// score server that serves the page (same origin) unless another endpoint is configured.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdlib>

#include "app/ServiceTable.h"
#include "engine/net/EndpointPolicy.h"
#include "engine/web/FetchHttpClient.h"
#include "engine/web/IndexedDbStore.h"

namespace ch {

namespace {
using Service = ServiceRow::Service;

// The folder the page mounts on IndexedDB and reads back before main() (web/shell.js).
constexpr const char* kSaveFolder = "/saves";

bool always(const ServiceSetup&) {
    return true;
}

bool pageStore(ServiceSetup& setup) {
    const std::filesystem::path path = setup.options.storePath.empty()
                                           ? std::filesystem::path(kSaveFolder) / "store.db"
                                           : std::filesystem::path(setup.options.storePath);
    auto store = IndexedDbStore::open(path, setup.log, &setup.error);
    if (!store) {
        return false;
    }
    setup.storeFile = &store->file();
    setup.services.store = std::move(store);
    return true;
}

// "/LeaderBoard.php" on the page's own origin, or "" when the page has no address.
// clang-format off
EM_JS(char*, ch_same_origin_endpoint, (), {
    if (typeof location === "undefined" || !location.origin || location.origin === "null") {
        return 0;
    }
    const url = new URL("/LeaderBoard.php", location.href).href;
    const size = lengthBytesUTF8(url) + 1;
    const out = _malloc(size);
    stringToUTF8(url, out, size);
    return out;
});
// clang-format on

bool endpointGiven(const ServiceSetup& setup) {
    return !setup.endpoint.empty();
}
bool fetchClient(ServiceSetup& setup) {
    setup.services.http = std::make_unique<FetchHttpClient>(setup.log);
    return true;
}

// No endpoint configured: the server that served the page keeps its leaderboard. A page served
// in plain HTTP from another machine would send the install's secret in the clear, so it stays
// offline instead.
bool noEndpoint(const ServiceSetup& setup) {
    return setup.endpoint.empty();
}
bool sameOrigin(ServiceSetup& setup) {
    char* raw = ch_same_origin_endpoint();
    if (raw == nullptr) {
        return false;
    }
    const std::string endpoint = raw;
    std::free(raw);
    if (!sendsSecretsSafely(endpoint)) {
        setup.log.report("score server: the page came over plain HTTP from another machine (" +
                         endpoint + "); serve it over https:// - the leaderboard stays offline");
        return false;
    }
    setup.endpoint = endpoint;
    setup.services.http = std::make_unique<FetchHttpClient>(setup.log);
    return true;
}

constexpr std::array kRows{
    ServiceRow{Service::Store, always, pageStore},
    ServiceRow{Service::WebClient, endpointGiven, fetchClient},
    ServiceRow{Service::WebClient, noEndpoint, sameOrigin},
};
}  // namespace

// The page keeps no cache file: its one lasting folder is the saves', copied to IndexedDB after
// every save, and the textures and sounds are made at each start.
std::filesystem::path cacheFolder(const Options&) {
    return {};
}

// The glyphs the page's first frames draw, made at build time: the page shows its first text
// without rasterising it. Glyphs made later go into the same folder in memory, for this visit.
std::filesystem::path glyphFolder(const std::filesystem::path&) {
    return CH_PAGE_GLYPH_FOLDER;
}

std::span<const ServiceRow> platformServiceRows() {
    return kRows;
}

}  // namespace ch
