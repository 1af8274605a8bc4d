// The desktop's rows of the service table: libcurl for the web client, and a score server in
// the process when no remote one is configured.
#include <array>
#include <filesystem>

#include "app/DataPaths.h"
#include "app/ServiceTable.h"
#include "engine/net/CurlHttpClient.h"
#include "server/ScoreServer.h"

namespace ch {

namespace {
using Service = ServiceRow::Service;

bool endpointGiven(const ServiceSetup& setup) {
    return !setup.endpoint.empty();
}
bool curlClient(ServiceSetup& setup) {
    setup.services.http = std::make_unique<CurlHttpClient>(setup.log);
    return true;
}

// The in-process score server's leaderboard lives beside the save file: in the data folder for
// the player's own store, and beside a store given with --store, so that a scripted run keeps
// its leaderboard with its save and never touches the player's.
std::filesystem::path localScoresPath(const Options& options) {
    if (options.storePath.empty()) {
        return dataDirectory() / "scores.db";
    }
    return std::filesystem::absolute(options.storePath).parent_path() / "scores.db";
}

// No remote host: the game runs its own on loopback and talks to it over HTTP.
bool noEndpoint(const ServiceSetup& setup) {
    return setup.endpoint.empty();
}
bool localScoreServer(ServiceSetup& setup) {
    server::ServerOptions serverOptions;
    serverOptions.host = "127.0.0.1";
    serverOptions.port = 0;
    const std::filesystem::path db = localScoresPath(setup.options);
    std::error_code ignored;
    std::filesystem::create_directories(db.parent_path(), ignored);
    serverOptions.dbPath = db.string();
    // Only this game talks to it, over loopback: one I/O thread serves its few connections, and
    // no rate limit (a fast headless run posts many runs a second) nor a day's share of names.
    serverOptions.threads = 1;
    serverOptions.storageThreads = 1;
    serverOptions.rateLimit = 0.0;
    serverOptions.newNamesPerDay = 0;
    serverOptions.newNamesPerDayPerGroup = 0;
    // A run posted with its ticket and replay is played again here too, in this process (no
    // verifier command), to its score; a plain score is this game's own run without a ticket
    // (a headless session, a scenario, a run begun before the ticket came), taken as posted.
    // Only this game posts here, and its sessions may play faster than real time
    // (--fixed-step): a run's play need not fit the time since its ticket.
    serverOptions.verifiers = 1;
    serverOptions.acceptUnverified = true;
    serverOptions.checkPlayedTime = false;
    EngineLog& log = setup.log;
    serverOptions.log = [&log](std::string_view line) { log.write(line); };
    std::string why;
    std::shared_ptr<server::ScoreServer> server = server::ScoreServer::start(serverOptions, &why);
    if (!server) {
        setup.log.report("score server: cannot run the local one (" + why +
                         "); the leaderboard stays empty");
        return false;
    }
    setup.endpoint = server->url();
    setup.localScoreServer = true;
    setup.held.push_back(std::move(server));
    setup.services.http = std::make_unique<CurlHttpClient>(setup.log);
    return true;
}

constexpr std::array kRows{
    ServiceRow{Service::WebClient, endpointGiven, curlClient},
    ServiceRow{Service::WebClient, noEndpoint, localScoreServer},
};
}  // namespace

std::filesystem::path cacheFolder(const Options& options) {
    return localScoresPath(options).parent_path();
}

std::filesystem::path glyphFolder(const std::filesystem::path& cacheFolder) {
    return cacheFolder;
}

std::span<const ServiceRow> platformServiceRows() {
    return kRows;
}

}  // namespace ch
