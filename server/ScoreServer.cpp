/*
 * Starts and stops a server through the ServerCore it owns: start() opens the core, builds the
 * endpoint's URL from it and sets it running, and destruction stops it.
 */
#include "server/ScoreServer.h"

#include "server/Endpoint.h"
#include "server/RequestRules.h"
#include "server/ServerCore.h"

namespace ch::server {

std::unique_ptr<ScoreServer> ScoreServer::start(const ServerOptions& options, std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;
    auto core = ServerCore::open(options, why);
    if (!core) {
        return nullptr;
    }
    std::unique_ptr<ScoreServer> server(new ScoreServer());
    // Read back from the core, since options.port may be 0 and the system then picks the port.
    server->port_ = core->port();
    server->url_ = std::string(core->tls() ? "https://" : "http://") +
                   Endpoint{options.host, server->port_}.toString() +
                   std::string(protocol::kLeaderboardPath);
    core->log().line("score server: serving " + server->url_ + " from " + core->describeStorage());
    core->run();
    server->core_ = std::move(core);
    return server;
}

ScoreServer::~ScoreServer() {
    stop();
}

std::string ScoreServer::url() const {
    return url_;
}

void ScoreServer::stop() {
    // Empty until start() has handed the core over.
    if (core_) {
        core_->stop();
    }
}

}  // namespace ch::server
