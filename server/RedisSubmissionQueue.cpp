/*
 * Moves submissions from posting servers to workers through one Redis stream, and sends verdicts
 * back through a list per posting server. On the posting side, listen comes before the first put,
 * which starts the thread that reads verdicts. On the worker's side, take hands out an entry,
 * stillHeld keeps it from being claimed by others, and done removes it and sends its verdict.
 * Scripts join the steps that must not be split between processes. Redis holds the queue's state;
 * this object keeps only scan cursors and the listener's state.
 */
#include "server/RedisSubmissionQueue.h"

#include <hiredis/hiredis.h>
#include <openssl/rand.h>

#include <array>

#include "server/ScoreRules.h"
#include "server/ServerLog.h"
#include "server/VerdictWaiters.h"

namespace ch::server {

namespace {

// KEYS[1] the stream; ARGV: the capacity, then the entry's fields and values.
constexpr const char* kPutScript = R"lua(
if redis.call('XLEN', KEYS[1]) >= tonumber(ARGV[1]) then return 'busy' end
redis.call('XADD', KEYS[1], '*', unpack(ARGV, 2))
return 'queued'
)lua";

// KEYS[1] the stream, KEYS[2] the poster's reply list ("" for none); ARGV: the group, the entry,
// the verdict's line.
constexpr const char* kDoneScript = R"lua(
redis.call('XACK', KEYS[1], ARGV[1], ARGV[2])
redis.call('XDEL', KEYS[1], ARGV[2])
if KEYS[2] ~= '' then
  redis.call('RPUSH', KEYS[2], ARGV[3])
  redis.call('EXPIRE', KEYS[2], 120)
end
return 'done'
)lua";

// How long the reader of the replies waits in one BLOCK (milliseconds).
constexpr std::chrono::milliseconds kReplyWait{1000};

// Eight bytes give 16 hex digits, which keep the reply lists of servers sharing one prefix apart.
std::string randomId() {
    std::array<std::uint8_t, 8> bytes{};
    RAND_bytes(bytes.data(), static_cast<int>(bytes.size()));
    return hexOf(bytes);
}

}  // namespace

// pool_ is declared before stream_, whose name is built from the pool's options. The braces are a
// Redis Cluster hash tag: they put the stream and the reply lists in one slot, as a script using
// both needs.
RedisSubmissionQueue::RedisSubmissionQueue(RedisOptions options, Settings settings, ServerLog& log)
    : pool_(std::move(options)),
      settings_(settings),
      log_(log),
      stream_("{" + pool_.options().keyPrefix + "}:submissions") {
    // Starting the group at 0 also hands out entries that were in the stream before the group.
    // BUSYGROUP only says that the group exists already, as when another process made it.
    const RedisReply made = pool_.command({"XGROUP", "CREATE", stream_, group_, "0", "MKSTREAM"});
    if (made.error() && !made.text().starts_with("BUSYGROUP")) {
        throw StorageError(pool_.where() +
                           ": cannot make the submissions' group: " + std::string(made.text()));
    }
    putSha_ = pool_.load(kPutScript);
    doneSha_ = pool_.load(kDoneScript);
}

RedisSubmissionQueue::~RedisSubmissionQueue() {
    // The flag must be set before the join. The listener looks at it between waits, so the join
    // can take about a second.
    stopping_ = true;
    if (listener_.joinable()) {
        listener_.join();
    }
}

SubmissionQueue::Put RedisSubmissionQueue::put(const Submission& submission) {
    // Several threads may put at once, and call_once lets only one start the listener. Without a
    // call to listen there is no thread.
    if (waiters_) {
        std::call_once(listening_,
                       [this] { listener_ = std::thread([this] { readReplies(*waiters_); }); });
    }
    const auto fields = submission.fields();
    const std::string capacity = std::to_string(settings_.capacity);
    // The views point into capacity and fields, so both must outlive the script call.
    std::vector<std::string_view> args = {capacity};
    for (const auto& [name, value] : fields) {
        args.push_back(name);
        args.push_back(value);
    }
    // Counting and adding in one script keeps servers that post together from passing the
    // capacity. Finished entries are deleted, so the length counts those waiting and those being
    // verified.
    const RedisReply reply = pool_.runScript(putSha_, kPutScript, {stream_}, args);
    if (reply.error() || reply->type != REDIS_REPLY_STRING) {
        throw StorageError(pool_.where() +
                           ": cannot queue a submission: " + std::string(reply.text()));
    }
    return reply.text() == "busy" ? Put::Busy : Put::Queued;
}

// Only a hint, since the length may change before a put, whose script decides for itself. With a
// capacity of 1024, a length of 1023 is not busy and 1024 is.
bool RedisSubmissionQueue::busy() {
    const RedisReply reply = pool_.command({"XLEN", stream_});
    return reply->type == REDIS_REPLY_INTEGER &&
           static_cast<std::size_t>(reply->integer) >= settings_.capacity;
}

// An entry as XREADGROUP and XAUTOCLAIM give it: [id, [field, value, ...]].
std::optional<TakenSubmission> RedisSubmissionQueue::entryOf(const redisReply* entry) {
    if (!entry || entry->type != REDIS_REPLY_ARRAY || entry->elements != 2 ||
        entry->element[1]->type != REDIS_REPLY_ARRAY) {
        return std::nullopt;  // deleted meanwhile
    }
    std::map<std::string, std::string> fields;
    const redisReply* values = entry->element[1];
    for (std::size_t i = 0; i + 1 < values->elements; i += 2) {
        fields.emplace(replyText(values->element[i]), replyText(values->element[i + 1]));
    }
    TakenSubmission taken;
    taken.entry = replyText(entry->element[0]);
    auto submission = Submission::fromFields(fields);
    if (!submission) {
        // Nothing a worker can do with it: it goes, and is told.
        log_.failure("odd submission", "score server: a submission in " + stream_ +
                                           " lacks its fields; it is dropped");
        // Left pending, the entry would be claimed again and again.
        done(taken, {400, "malformed submission"});
        return std::nullopt;
    }
    taken.submission = std::move(*submission);
    return taken;
}

std::optional<TakenSubmission> RedisSubmissionQueue::take(const std::string& worker,
                                                          std::chrono::milliseconds wait) {
    // First any entry whose worker has gone silent, then a new one.
    std::string cursor;
    {
        std::lock_guard lock(cursorsMutex_);
        // Each worker resumes its scan of pending entries where its last one stopped, at first
        // from 0-0. The lock is not held during the Redis call, so workers don't wait for each
        // other's.
        cursor = cursors_.try_emplace(worker, "0-0").first->second;
    }
    const std::string idle = std::to_string(settings_.claimAfter.count());
    const RedisReply claimed =
        pool_.command({"XAUTOCLAIM", stream_, group_, worker, idle, cursor, "COUNT", "1"});
    if (!claimed.error() && claimed->type == REDIS_REPLY_ARRAY && claimed->elements >= 2) {
        {
            std::lock_guard lock(cursorsMutex_);
            cursors_[worker] = replyText(claimed->element[0]);
        }
        const redisReply* entries = claimed->element[1];
        if (entries->type == REDIS_REPLY_ARRAY && entries->elements > 0) {
            if (auto taken = entryOf(entries->element[0])) {
                // The fourth field of the entry's pending row is its delivery count. Reading
                // counts as one delivery and claiming adds another, so an entry claimed once after
                // its first worker went silent shows 2.
                const RedisReply pending =
                    pool_.command({"XPENDING", stream_, group_, taken->entry, taken->entry, "1"});
                if (pending->type == REDIS_REPLY_ARRAY && pending->elements == 1 &&
                    pending->element[0]->elements == 4) {
                    taken->deliveries = static_cast<int>(pending->element[0]->element[3]->integer);
                }
                return taken;
            }
        }
    }
    const std::string block = std::to_string(wait.count());
    // The > asks for entries not yet delivered to anyone in the group; pending ones come only
    // through the claim above.
    const RedisReply read = pool_.blockingCommand({"XREADGROUP", "GROUP", group_, worker, "COUNT",
                                                   "1", "BLOCK", block, "STREAMS", stream_, ">"},
                                                  wait);
    if (read.error()) {
        throw StorageError(pool_.where() +
                           ": cannot read submissions: " + std::string(read.text()));
    }
    if (read->type != REDIS_REPLY_ARRAY || read->elements == 0) {
        return std::nullopt;  // none came
    }
    const redisReply* stream = read->element[0];
    if (stream->type != REDIS_REPLY_ARRAY || stream->elements != 2 ||
        stream->element[1]->elements == 0) {
        return std::nullopt;
    }
    return entryOf(stream->element[1]->element[0]);
}

// Claiming the entry for its own worker sets its idle time back to zero, so this must be called
// more often than claimAfter. JUSTID leaves the delivery count alone.
void RedisSubmissionQueue::stillHeld(const TakenSubmission& taken, const std::string& worker) {
    pool_.command({"XCLAIM", stream_, group_, worker, "0", taken.entry, "JUSTID"});
}

void RedisSubmissionQueue::done(const TakenSubmission& taken, const LeaderboardReply& verdict) {
    // The reader splits at the first space, so an id must not contain one.
    const std::string line = taken.submission.id() + " " + VerdictWaiters::encode(verdict);
    const RedisReply reply = pool_.runScript(
        doneSha_, kDoneScript, {stream_, taken.submission.replyTo}, {group_, taken.entry, line});
    if (reply.error()) {
        throw StorageError(pool_.where() +
                           ": cannot finish a submission: " + std::string(reply.text()));
    }
}

// Call it before any put: the listener thread reads replies_ and waiters_ without a lock. The
// waiters must outlive this queue.
std::string RedisSubmissionQueue::listen(VerdictWaiters& waiters) {
    replies_ = "{" + pool_.options().keyPrefix + "}:replies:" + randomId();
    waiters_ = &waiters;
    return replies_;
}

void RedisSubmissionQueue::readReplies(VerdictWaiters& waiters) {
    // 1000 ms gives "1". A wait under 1000 ms would give "0", which BLPOP takes as no limit, and
    // the destructor's join could hang.
    const std::string seconds = std::to_string(kReplyWait.count() / 1000);
    while (!stopping_) {
        try {
            const RedisReply reply =
                pool_.blockingCommand({"BLPOP", replies_, seconds}, kReplyWait);
            if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 2) {
                continue;  // none this second
            }
            const std::string_view line = replyText(reply->element[1]);
            const std::size_t space = line.find(' ');
            // Without a space, npos + 1 wraps to 0 and the whole line is decoded; the test below
            // then drops it.
            const auto verdict = VerdictWaiters::decode(line.substr(space + 1));
            if (space != std::string_view::npos && verdict) {
                waiters.complete(std::string(line.substr(0, space)), *verdict);
            }
        } catch (const StorageError& error) {
            log_.failure("replies",
                         std::string("score server: cannot read verdicts: ") + error.what());
            // Without the pause, the loop would spin and flood the log while Redis is down.
            std::this_thread::sleep_for(kReplyWait);
        }
    }
}

}  // namespace ch::server
