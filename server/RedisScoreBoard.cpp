/*
 * Keeps a leaderboard in Redis through hiredis. Adding and deleting go through runScript, which
 * sends a script by its digest, while reading the ranking sends one plain range command; both end
 * in command, which borrows a connection from the shared idle list, retries once if a pooled one
 * turns out dead, and puts it back after a reply. The constructor must load the two scripts first,
 * because the later calls name them by the digests it stores. Connection and script failures
 * surface as StorageError.
 */
#include "server/RedisScoreBoard.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <charconv>

namespace ch::server {

namespace {

// Width of the arrival tag in front of each member, and the number the tags count down from
// (below 2^53, so Lua's doubles hold it exactly).
constexpr std::size_t kTagWidth = 15;

// KEYS: ranking, holders, arrivals. ARGV: name, key hash, score.
constexpr const char* kAddScript = R"lua(
local held = redis.call('HGET', KEYS[2], ARGV[1])
local score = tonumber(ARGV[3])
if held then
  if string.sub(held, 16) ~= ARGV[2] then return 'refused' end
  local member = string.sub(held, 1, 15) .. ARGV[1]
  local stored = tonumber(redis.call('ZSCORE', KEYS[1], member))
  if stored and stored >= score then return 'kept' end
  redis.call('ZREM', KEYS[1], member)
end
local tag = string.format('%015d', 999999999999999 - redis.call('INCR', KEYS[3]))
redis.call('ZADD', KEYS[1], score, tag .. ARGV[1])
redis.call('HSET', KEYS[2], ARGV[1], tag .. ARGV[2])
if held then return 'raised' end
return 'added'
)lua";

// KEYS: ranking, holders. ARGV: name, key hash.
constexpr const char* kDeleteScript = R"lua(
local held = redis.call('HGET', KEYS[2], ARGV[1])
if not held then return 'missing' end
if string.sub(held, 16) ~= ARGV[2] then return 'refused' end
redis.call('ZREM', KEYS[1], string.sub(held, 1, 15) .. ARGV[1])
redis.call('HDEL', KEYS[2], ARGV[1])
return 'deleted'
)lua";

// Two seconds and no microseconds, used both for connecting and for each later socket read or
// write, so a silent server cannot hold a caller forever.
constexpr timeval kTimeout{2, 0};

}  // namespace

// Owns one hiredis reply and frees it with the whole tree of elements under it. Defined here so
// that the header needs no hiredis include.
struct RedisScoreBoard::Reply {
    struct Free {
        void operator()(redisReply* reply) const { freeReplyObject(reply); }
    };
    std::unique_ptr<redisReply, Free> reply;

    redisReply* operator->() const { return reply.get(); }
    // The view points into the reply and is valid only while this Reply lives, so callers copy it
    // before letting go. The explicit length keeps bytes after an embedded NUL.
    std::string_view text() const { return {reply->str, reply->len}; }
};

void RedisScoreBoard::ContextDeleter::operator()(redisContext* context) const {
    redisFree(context);
}

RedisScoreBoard::RedisScoreBoard(RedisOptions options)
    : options_(std::move(options)),
      ranking_("{" + options_.keyPrefix + "}:ranking"),
      holders_("{" + options_.keyPrefix + "}:holders"),
      arrivals_("{" + options_.keyPrefix + "}:arrivals") {
    // Connecting here makes an unreachable server fail the constructor; the first SCRIPT LOAD
    // below then takes this connection from the pool.
    idle_.push_back(connect());
    const auto load = [&](const char* script) {
        Reply reply = command({"SCRIPT", "LOAD", script});
        if (reply->type != REDIS_REPLY_STRING) {
            throw StorageError("Redis " + options_.endpoint.toString() +
                               ": cannot load a script: " + std::string(reply.text()));
        }
        // SCRIPT LOAD answers with the SHA-1 digest of the script, which is what EVALSHA expects
        // later.
        return std::string(reply.text());
    };
    addSha_ = load(kAddScript);
    deleteSha_ = load(kDeleteScript);
}

RedisScoreBoard::~RedisScoreBoard() = default;

RedisScoreBoard::Context RedisScoreBoard::connect() const {
    const std::string where = "Redis " + options_.endpoint.toString();
    Context context(
        redisConnectWithTimeout(options_.endpoint.host.c_str(), options_.endpoint.port, kTimeout));
    // hiredis reports failure in two ways: a null context when it could not allocate one, and a
    // context with err set when the connection failed. The null test has to come first, since the
    // second reads the context.
    if (!context) {
        throw StorageError(where + ": out of memory");
    }
    if (context->err) {
        throw StorageError("cannot reach " + where + ": " + context->errstr);
    }
    redisSetTimeout(context.get(), kTimeout);
    return context;
}

// Sends one command and returns its reply, throwing StorageError when no reply arrives. An error
// that Redis itself answers is still a reply, so callers must check the type. The mutex guards
// only the idle list and is not held during network traffic, so concurrent callers each use their
// own connection.
RedisScoreBoard::Reply RedisScoreBoard::command(const std::vector<std::string_view>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& arg : args) {
        argv.push_back(arg.data());
        // Passing lengths lets a name with spaces or NUL bytes travel as one argument. The
        // pointers refer to the caller's text, which must outlive the call.
        lengths.push_back(arg.size());
    }
    // A pooled connection may have died since its last use (Redis restarted, idle timeout);
    // then one fresh connection gets a second try. After a restart every pooled connection is
    // dead, so they all go: the second try must not land on another of them.
    for (int attempt = 0;; ++attempt) {
        Context context;
        if (attempt == 0) {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                context = std::move(idle_.back());
                idle_.pop_back();
            }
        } else {
            // Declared before the lock, so it is destroyed after the lock is released: the old
            // connections are closed without making other callers wait on the mutex.
            std::vector<Context> dead;
            std::lock_guard lock(mutex_);
            dead.swap(idle_);
        }
        // Remembers whether the connection came from the pool, since only then can a failure be
        // explained by a stale connection and earn a retry.
        const bool reused = static_cast<bool>(context);
        if (!context) {
            context = connect();
        }
        Reply reply{
            std::unique_ptr<redisReply, Reply::Free>(static_cast<redisReply*>(redisCommandArgv(
                context.get(), static_cast<int>(argv.size()), argv.data(), lengths.data())))};
        // Only a connection that delivered a reply goes back to the pool. After a null reply
        // hiredis leaves the context unusable, so it is dropped at the end of this pass.
        if (reply.reply) {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(context));
            return reply;
        }
        if (!reused || attempt > 0) {
            throw StorageError("Redis " + options_.endpoint.toString() + ": " + context->errstr);
        }
    }
}

std::string RedisScoreBoard::runScript(const std::string& sha, const char* script,
                                       std::vector<std::string_view> args) {
    // The caller's arguments begin with the number of keys, then the keys, then the values. With
    // the command and digest put in front they have the layout EVALSHA and EVAL share, so the
    // fallback swaps just the first two.
    args.insert(args.begin(), {"EVALSHA", sha});
    Reply reply = command(args);
    if (reply->type == REDIS_REPLY_ERROR && reply.text().starts_with("NOSCRIPT")) {
        // The server lost its script cache (restart, SCRIPT FLUSH); EVAL loads it again.
        args[0] = "EVAL";
        args[1] = script;
        reply = command(args);
    }
    if (reply->type != REDIS_REPLY_STRING && reply->type != REDIS_REPLY_STATUS) {
        throw StorageError("Redis " + options_.endpoint.toString() +
                           ": script failed: " + std::string(reply.text()));
    }
    return std::string(reply.text());
}

// The script compares and writes in one step, so no other client can get between. With 50 stored
// under the same key hash, posting 40 or 50 gives "kept" and leaves the old tag, and so the place
// among equals, alone; posting 70 removes the old member and adds one with a new tag.
AddOutcome RedisScoreBoard::addScore(std::string_view name, std::string_view keyHash,
                                     std::int64_t score) {
    // Needs a name of its own: the argument list holds only views, so the text must live until
    // runScript returns.
    const std::string scoreText = std::to_string(score);
    const std::string outcome = runScript(
        addSha_, kAddScript, {"3", ranking_, holders_, arrivals_, name, keyHash, scoreText});
    if (outcome == "added") {
        return AddOutcome::Added;
    }
    if (outcome == "raised") {
        return AddOutcome::Raised;
    }
    if (outcome == "kept") {
        return AddOutcome::Kept;
    }
    return AddOutcome::Refused;
}

DeleteOutcome RedisScoreBoard::deleteScore(std::string_view name, std::string_view keyHash) {
    const std::string outcome =
        runScript(deleteSha_, kDeleteScript, {"2", ranking_, holders_, name, keyHash});
    if (outcome == "deleted") {
        return DeleteOutcome::Deleted;
    }
    if (outcome == "missing") {
        return DeleteOutcome::Missing;
    }
    return DeleteOutcome::Refused;
}

std::vector<ScoreRow> RedisScoreBoard::top(int count) {
    // ZREVRANGE includes its end index, so the best 10 rows are 0 to 9. Among equal scores it goes
    // from the highest member text down: the first arrival is tagged 999999999999998 and the
    // second 999999999999997, so the first is listed first.
    const std::string last = std::to_string(count - 1);
    Reply reply = command({"ZREVRANGE", ranking_, "0", last, "WITHSCORES"});
    if (reply->type != REDIS_REPLY_ARRAY) {
        throw StorageError("Redis " + options_.endpoint.toString() +
                           ": cannot read the ranking: " + std::string(reply.text()));
    }
    std::vector<ScoreRow> rows;
    // With WITHSCORES the array alternates member and score, so each row takes two elements.
    for (std::size_t i = 0; i + 1 < reply->elements; i += 2) {
        const redisReply* member = reply->element[i];
        const redisReply* score = reply->element[i + 1];
        const std::string_view memberText(member->str, member->len);
        double value = 0.0;
        std::from_chars(score->str, score->str + score->len, value);
        // Cuts off the arrival tag: "999999999999998alice" gives "alice". The length test keeps
        // substr within the text. The tag width must match the 15 and 16 written out in the
        // scripts.
        if (memberText.size() > kTagWidth) {
            rows.push_back(
                {std::string(memberText.substr(kTagWidth)), static_cast<std::int64_t>(value)});
        }
    }
    return rows;
}

std::string RedisScoreBoard::describe() const {
    return "Redis " + options_.endpoint.toString() + " (keys {" + options_.keyPrefix + "}:*)";
}

}  // namespace ch::server
