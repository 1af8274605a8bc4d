#include "server/RedisScoreBoard.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <cerrno>
#include <charconv>

namespace ch::server {

namespace {

// Width of the arrival tag in front of each member, and the number the tags count down from
// (below 2^53, so Lua's doubles hold it exactly).
constexpr std::size_t kTagWidth = 15;

// Every script takes the same keys: KEYS[1] the ranking, KEYS[2] the holders (name to tag and
// key hash), KEYS[3] the arrival counter (the version), KEYS[4] the skeletons (skeleton to
// name), KEYS[5] when each name was last posted. A write that changes the table answers
// {outcome, version, member, score, ...} with the best rows after it, so that the server's copy
// of them needs no second round trip; one that changes nothing answers {outcome}.

// ARGV: name, key hash, score, skeleton, may claim ("1"), now, reclaim after, rows.
constexpr const char* kAddScript = R"lua(
local name = ARGV[1]
local skeleton = ARGV[4]
local held = redis.call('HGET', KEYS[2], name)
if not held and skeleton ~= '' then
  local other = redis.call('HGET', KEYS[4], skeleton)
  if other then
    local otherHeld = redis.call('HGET', KEYS[2], other)
    if otherHeld then name = other; held = otherHeld end
  end
end
local score = tonumber(ARGV[3])
if held then
  local member = string.sub(held, 1, 15) .. name
  local stored = tonumber(redis.call('ZSCORE', KEYS[1], member))
  if string.sub(held, 16) ~= ARGV[2] then
    local posted = tonumber(redis.call('HGET', KEYS[5], name) or '0')
    local after = tonumber(ARGV[7])
    if not (after > 0 and stored == 0 and posted > 0 and tonumber(ARGV[6]) - posted >= after) then
      if name == ARGV[1] then return {'refused'} end
      return {'lookalike'}
    end
    if ARGV[5] ~= '1' then return {'quota'} end
    redis.call('ZREM', KEYS[1], member)
    redis.call('HDEL', KEYS[2], name)
    redis.call('HDEL', KEYS[5], name)
    held = false
    name = ARGV[1]
  elseif stored and stored >= score then
    redis.call('HSET', KEYS[5], name, ARGV[6])
    if skeleton ~= '' then redis.call('HSETNX', KEYS[4], skeleton, name) end
    return {'kept'}
  else
    redis.call('ZREM', KEYS[1], member)
  end
elseif ARGV[5] ~= '1' then
  return {'quota'}
end
local version = redis.call('INCR', KEYS[3])
local tag = string.format('%015d', 999999999999999 - version)
redis.call('ZADD', KEYS[1], score, tag .. name)
redis.call('HSET', KEYS[2], name, tag .. ARGV[2])
redis.call('HSET', KEYS[5], name, ARGV[6])
if skeleton ~= '' then
  if held then redis.call('HSETNX', KEYS[4], skeleton, name)
  else redis.call('HSET', KEYS[4], skeleton, name) end
end
local answer = redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[8]) - 1, 'WITHSCORES')
table.insert(answer, 1, tostring(version))
table.insert(answer, 1, held and 'raised' or 'added')
return answer
)lua";

// ARGV: name, key hash, skeleton, rows.
constexpr const char* kDeleteScript = R"lua(
local name = ARGV[1]
local held = redis.call('HGET', KEYS[2], name)
if held and string.sub(held, 16) ~= ARGV[2] then return {'refused'} end
if not held and ARGV[3] ~= '' then
  local other = redis.call('HGET', KEYS[4], ARGV[3])
  if other then
    local otherHeld = redis.call('HGET', KEYS[2], other)
    if otherHeld and string.sub(otherHeld, 16) == ARGV[2] then name = other; held = otherHeld end
  end
end
if not held then return {'missing'} end
redis.call('ZREM', KEYS[1], string.sub(held, 1, 15) .. name)
redis.call('HDEL', KEYS[2], name)
redis.call('HDEL', KEYS[5], name)
if ARGV[3] ~= '' and redis.call('HGET', KEYS[4], ARGV[3]) == name then
  redis.call('HDEL', KEYS[4], ARGV[3])
end
local version = redis.call('INCR', KEYS[3])
local answer = redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[4]) - 1, 'WITHSCORES')
table.insert(answer, 1, tostring(version))
table.insert(answer, 1, 'deleted')
return answer
)lua";

// ARGV: rows. The version and the rows of one moment.
constexpr const char* kTopScript = R"lua(
local answer = redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1, 'WITHSCORES')
table.insert(answer, 1, tostring(redis.call('GET', KEYS[3]) or '0'))
table.insert(answer, 1, 'top')
return answer
)lua";

// Names taken from the holders at once while old rows get their skeletons.
constexpr const char* kScanBatch = "500";

}  // namespace

struct RedisScoreBoard::Reply {
    struct Free {
        void operator()(redisReply* reply) const { freeReplyObject(reply); }
    };
    std::unique_ptr<redisReply, Free> reply;

    redisReply* operator->() const { return reply.get(); }
    std::string_view text() const { return {reply->str, reply->len}; }
};

void RedisScoreBoard::ContextDeleter::operator()(redisContext* context) const {
    redisFree(context);
}

RedisScoreBoard::RedisScoreBoard(RedisOptions options)
    : options_(std::move(options)),
      ranking_("{" + options_.keyPrefix + "}:ranking"),
      holders_("{" + options_.keyPrefix + "}:holders"),
      arrivals_("{" + options_.keyPrefix + "}:arrivals"),
      skeletons_("{" + options_.keyPrefix + "}:skeletons"),
      posted_("{" + options_.keyPrefix + "}:posted"),
      layout_("{" + options_.keyPrefix + "}:layout") {
    idle_.push_back(connect());
    const auto load = [&](const char* script) {
        Reply reply = command({"SCRIPT", "LOAD", script});
        if (reply->type != REDIS_REPLY_STRING) {
            throw StorageError("Redis " + options_.endpoint.toString() +
                               ": cannot load a script: " + std::string(reply.text()));
        }
        return std::string(reply.text());
    };
    addSha_ = load(kAddScript);
    deleteSha_ = load(kDeleteScript);
    topSha_ = load(kTopScript);
}

RedisScoreBoard::~RedisScoreBoard() = default;

RedisScoreBoard::Context RedisScoreBoard::connect() const {
    const std::string where = "Redis " + options_.endpoint.toString();
    const auto ms = options_.timeout.count();
    const timeval timeout{static_cast<time_t>(ms / 1000),
                          static_cast<suseconds_t>(ms % 1000 * 1000)};
    Context context(
        redisConnectWithTimeout(options_.endpoint.host.c_str(), options_.endpoint.port, timeout));
    if (!context) {
        throw StorageError(where + ": out of memory");
    }
    if (context->err) {
        throw StorageError("cannot reach " + where + ": " + context->errstr);
    }
    redisSetTimeout(context.get(), timeout);
    return context;
}

RedisScoreBoard::Reply RedisScoreBoard::command(const std::vector<std::string_view>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& arg : args) {
        argv.push_back(arg.data());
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
            std::vector<Context> dead;
            std::lock_guard lock(mutex_);
            dead.swap(idle_);
        }
        const bool reused = static_cast<bool>(context);
        if (!context) {
            context = connect();
        }
        Reply reply{
            std::unique_ptr<redisReply, Reply::Free>(static_cast<redisReply*>(redisCommandArgv(
                context.get(), static_cast<int>(argv.size()), argv.data(), lengths.data())))};
        if (reply.reply) {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(context));
            return reply;
        }
        // A timeout is not a dead connection: trying again would only wait as long again.
        const bool timedOut = context->err == REDIS_ERR_IO && errno == EAGAIN;
        if (!reused || attempt > 0 || timedOut) {
            throw StorageError("Redis " + options_.endpoint.toString() + ": " +
                               (timedOut ? std::string("no answer in time") : context->errstr));
        }
    }
}

RedisScoreBoard::Reply RedisScoreBoard::runScript(const std::string& sha, const char* script,
                                                  const std::vector<std::string_view>& args) {
    std::vector<std::string_view> call = {"EVALSHA", sha,       "5",        ranking_,
                                          holders_,  arrivals_, skeletons_, posted_};
    call.insert(call.end(), args.begin(), args.end());
    Reply reply = command(call);
    if (reply->type == REDIS_REPLY_ERROR && reply.text().starts_with("NOSCRIPT")) {
        // The server lost its script cache (restart, SCRIPT FLUSH); EVAL loads it again.
        call[0] = "EVAL";
        call[1] = script;
        reply = command(call);
    }
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements == 0 ||
        reply->element[0]->type != REDIS_REPLY_STRING) {
        throw StorageError("Redis " + options_.endpoint.toString() + ": script failed: " +
                           (reply->type == REDIS_REPLY_ERROR ? std::string(reply.text())
                                                             : std::string("odd answer")));
    }
    return reply;
}

std::pair<std::string, std::optional<Standing>> RedisScoreBoard::readAnswer(
    const Reply& reply) const {
    const auto text = [](const redisReply* item) {
        return std::string_view(item->str ? item->str : "", item->str ? item->len : 0);
    };
    std::pair<std::string, std::optional<Standing>> answer{std::string(text(reply->element[0])),
                                                           std::nullopt};
    if (reply->elements < 2) {
        return answer;
    }
    Standing standing;
    const std::string_view version = text(reply->element[1]);
    std::from_chars(version.data(), version.data() + version.size(), standing.version);
    for (std::size_t i = 2; i + 1 < reply->elements; i += 2) {
        const std::string_view member = text(reply->element[i]);
        const std::string_view score = text(reply->element[i + 1]);
        double value = 0.0;
        std::from_chars(score.data(), score.data() + score.size(), value);
        if (member.size() > kTagWidth) {
            standing.rows.push_back(
                {std::string(member.substr(kTagWidth)), static_cast<std::int64_t>(value)});
        }
    }
    answer.second = std::move(standing);
    return answer;
}

WriteResult<AddOutcome> RedisScoreBoard::addScore(const NameClaim& claim, std::int64_t score,
                                                  const ClaimRules& rules, int rows) {
    const std::string scoreText = std::to_string(score);
    const std::string now = std::to_string(rules.now);
    const std::string after = std::to_string(rules.reclaimAfter);
    const std::string count = std::to_string(rows);
    auto [outcome, standing] =
        readAnswer(runScript(addSha_, kAddScript,
                             {claim.name, claim.keyHash, scoreText, claim.skeleton,
                              rules.mayClaim ? "1" : "0", now, after, count}));
    static const std::pair<std::string_view, AddOutcome> kOutcomes[] = {
        {"added", AddOutcome::Added},     {"raised", AddOutcome::Raised},
        {"kept", AddOutcome::Kept},       {"lookalike", AddOutcome::Lookalike},
        {"quota", AddOutcome::OverQuota}, {"refused", AddOutcome::Refused}};
    for (const auto& [said, meant] : kOutcomes) {
        if (outcome == said) {
            return {meant, std::move(standing)};
        }
    }
    throw StorageError("Redis " + options_.endpoint.toString() + ": script said " + outcome);
}

WriteResult<DeleteOutcome> RedisScoreBoard::deleteScore(const NameClaim& claim, int rows) {
    const std::string count = std::to_string(rows);
    auto [outcome, standing] = readAnswer(
        runScript(deleteSha_, kDeleteScript, {claim.name, claim.keyHash, claim.skeleton, count}));
    if (outcome == "deleted") {
        return {DeleteOutcome::Deleted, std::move(standing)};
    }
    if (outcome == "missing") {
        return {DeleteOutcome::Missing, {}};
    }
    return {DeleteOutcome::Refused, {}};
}

Standing RedisScoreBoard::top(int count) {
    auto [outcome, standing] = readAnswer(runScript(topSha_, kTopScript, {std::to_string(count)}));
    if (!standing) {
        throw StorageError("Redis " + options_.endpoint.toString() + ": cannot read the ranking");
    }
    return std::move(*standing);
}

void RedisScoreBoard::keyOldRows(const std::function<std::string(std::string_view)>& skeletonOf) {
    Reply done = command({"GET", layout_});
    if (done->type == REDIS_REPLY_STRING && done.text() == "2") {
        return;
    }
    // Every name gets its skeleton and a time of its last post (now), unless a server of this
    // version gave it one already; several servers doing it at once do the same.
    const std::string now = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count());
    std::string cursor = "0";
    do {
        Reply page = command({"HSCAN", holders_, cursor, "COUNT", kScanBatch});
        if (page->type != REDIS_REPLY_ARRAY || page->elements != 2) {
            throw StorageError("Redis " + options_.endpoint.toString() + ": cannot scan names");
        }
        cursor.assign(page->element[0]->str, page->element[0]->len);
        const redisReply* names = page->element[1];
        for (std::size_t i = 0; i + 1 < names->elements; i += 2) {
            const std::string name(names->element[i]->str, names->element[i]->len);
            const std::string skeleton = skeletonOf(name);
            if (!skeleton.empty()) {
                command({"HSETNX", skeletons_, skeleton, name});
            }
            command({"HSETNX", posted_, name, now});
        }
    } while (cursor != "0");
    command({"SET", layout_, "2"});
}

std::string RedisScoreBoard::describe() const {
    return "Redis " + options_.endpoint.toString() + " (keys {" + options_.keyPrefix + "}:*)";
}

}  // namespace ch::server
