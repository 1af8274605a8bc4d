/*
 * Puts together the parts that take in, queue and judge runs, and takes them down in order.
 * forServer() builds the whole path, from ticket key to desk, while forVerifiers() builds just the
 * judging end, on a Redis board of its own. Both open the queue before starting the verifiers,
 * since the pool is built on it. A failed setup leaves its reason in `why` and returns null, and
 * the destructor's stop() clears whatever was already built.
 */
#include "server/RunService.h"

#include <unistd.h>

#include "server/ChildVerifier.h"
#include "server/InProcessVerifier.h"
#include "server/LocalSubmissionQueue.h"
#include "server/RedisScoreBoard.h"
#include "server/RedisSubmissionQueue.h"
#include "server/RunDesk.h"
#include "server/RunJudge.h"
#include "server/ServerLog.h"
#include "server/TicketKey.h"
#include "server/VerdictWaiters.h"
#include "server/VerifierPool.h"

namespace ch::server {

namespace {

// A worker's name in the queue, unique among every process on one Redis.
std::string workerName() {
    // Zeroed, with the last byte kept from gethostname(), so the name stays terminated even when
    // it is cut short.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return std::string(host) + ":" + std::to_string(getpid());
}

WallClock clockOf(const ServerOptions& options) {
    return options.clock ? options.clock : WallClock(systemSeconds);
}

// Without a path of its own the key sits beside the database: "scores.db" gives
// "scores.db.ticket-key".
std::string ticketKeyPathOf(const ServerOptions& options) {
    return options.ticketKeyPath.empty() ? options.dbPath + ".ticket-key" : options.ticketKeyPath;
}

LeaderboardLimits limitsOf(const ServerOptions& options) {
    return {options.newNamesPerDay, options.newNamesPerDayPerGroup, options.reclaimAfterSeconds,
            options.acceptUnverified};
}

}  // namespace

RunService::RunService() = default;

// stop() fixes the order of the teardown, whatever order the members are declared in. Calling it
// again after an explicit stop does no harm, as the pointers are null by then.
RunService::~RunService() {
    stop();
}

bool RunService::openQueue(const ServerOptions& options, bool posts, ServerLog& log,
                           std::string& why) {
    waiters_ = std::make_unique<VerdictWaiters>(std::chrono::seconds(options.verdictSeconds));
    // Raised to at least 1 before the cast: a capacity of 0 or -3 becomes 1, where a negative
    // number cast directly would become a huge one.
    const auto capacity = static_cast<std::size_t>(std::max(1, options.queueCapacity));
    if (!options.redis) {
        queue_ = std::make_unique<LocalSubmissionQueue>(capacity, *waiters_);
        return true;
    }
    try {
        RedisOptions redis = *options.redis;
        redis.timeout = std::chrono::seconds(options.storageSeconds);
        auto queue = std::make_unique<RedisSubmissionQueue>(
            redis, RedisSubmissionQueue::Settings{capacity, options.claimAfter}, log);
        // A process that takes no posts has no one waiting for verdicts, so it does not listen and
        // its replyTo_ stays empty, as it does with the local queue.
        if (posts) {
            replyTo_ = queue->listen(*waiters_);
        }
        // Handed over after listen() has succeeded, so a StorageError leaves queue_ unset.
        queue_ = std::move(queue);
    } catch (const StorageError& failure) {
        why = failure.what();
        return false;
    }
    return true;
}

void RunService::startVerifiers(const ServerOptions& options, ScoreBoard& board,
                                Leaderboard* leaderboard, ServerLog& log) {
    std::function<void(BoardId, const Standing&)> onStanding;
    if (leaderboard) {
        // Holds a plain pointer, so the leaderboard must outlive the workers that may call this.
        onStanding = [leaderboard](BoardId id, const Standing& standing) {
            leaderboard->offer(id, standing);
        };
    }
    judge_ = std::make_unique<RunJudge>(board, log, limitsOf(options), options.verifyLimits,
                                        options.checkPlayedTime, std::move(onStanding));
    std::vector<std::unique_ptr<Verifier>> verifiers;
    if (options.verifiers > 0 && options.verifierCommand.empty()) {
        // In the process itself: one at a time, since the simulation is not made for threads.
        verifiers.push_back(std::make_unique<InProcessVerifier>());
    }
    // With a command, each verifier asked for gets its own ChildVerifier: 4 gives four, where the
    // branch above gives one whatever the number. With 0 the pool gets an empty list.
    for (int i = 0; i < options.verifiers && !options.verifierCommand.empty(); ++i) {
        verifiers.push_back(std::make_unique<ChildVerifier>(options.verifierCommand, log));
    }
    pool_ =
        std::make_unique<VerifierPool>(*queue_, *judge_, std::move(verifiers), workerName(), log);
}

std::unique_ptr<RunService> RunService::forServer(const ServerOptions& options, ScoreBoard& board,
                                                  const NameRules& names, Leaderboard& leaderboard,
                                                  ServerLog& log, std::string& why) {
    std::unique_ptr<RunService> runs(new RunService());
    auto key = TicketKey::open(ticketKeyPathOf(options), why);
    if (!key) {
        return nullptr;
    }
    // Kept in the service because RunDesk holds a reference to it; the local `key` ends with this
    // function.
    runs->key_ = std::make_unique<TicketKey>(*key);
    if (!runs->openQueue(options, true, log, why)) {
        return nullptr;
    }
    runs->startVerifiers(options, board, &leaderboard, log);
    // Made last: it refers to the key, queue and waiters, and copies the replyTo_ that openQueue()
    // has set.
    runs->desk_ = std::make_unique<RunDesk>(*runs->key_, board, names, *runs->queue_,
                                            *runs->waiters_, clockOf(options), runs->replyTo_);
    return runs;
}

std::unique_ptr<RunService> RunService::forVerifiers(const ServerOptions& options, ServerLog& log,
                                                     std::string& why) {
    // Without Redis the queue would live inside this process, where no server could put a run into
    // it.
    if (!options.redis) {
        why = "a verifier process takes its runs from Redis: give --redis HOST:PORT";
        return nullptr;
    }
    std::unique_ptr<RunService> runs(new RunService());
    try {
        RedisOptions redis = *options.redis;
        redis.timeout = std::chrono::seconds(options.storageSeconds);
        runs->ownBoard_ = std::make_unique<RedisScoreBoard>(redis);
    } catch (const StorageError& failure) {
        why = failure.what();
        return nullptr;
    }
    if (!runs->openQueue(options, false, log, why)) {
        return nullptr;
    }
    // No leaderboard here, so the judge gets no listener and new standings are stored without
    // being offered to anyone.
    runs->startVerifiers(options, *runs->ownBoard_, nullptr, log);
    return runs;
}

void RunService::stop() {
    // The workers first (they may still tell posts their verdicts), then the queue and its
    // reader of verdicts, then the posts still waiting.
    if (pool_) {
        pool_->stop();
    }
    // The desk goes before the queue and the waiters it refers to. The judge, the key and the
    // service's own board are not reset here and last until the service is destroyed.
    desk_.reset();
    pool_.reset();
    queue_.reset();
    waiters_.reset();
}

}  // namespace ch::server
