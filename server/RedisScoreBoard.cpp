#include "server/RedisScoreBoard.h"

#include <hiredis/hiredis.h>

#include <charconv>

namespace ch::server {

namespace {

// Width of the arrival tag in front of each member, and the number the tags count down from
// (below 2^53, so Lua's doubles hold it exactly).
constexpr std::size_t kTagWidth = 15;
// The days' boards kept: today's and the 29 before it.
constexpr std::int64_t kDaysKept = 30;
constexpr std::int64_t kSecondsADay = 24 * 3600;

// Every script takes the same keys: KEYS[1] the ranking, KEYS[2] the holders (name to tag and
// key hash), KEYS[3] the arrival counter (the version), KEYS[4] the skeletons (skeleton to
// name), KEYS[5] when each name was last posted, KEYS[6] the all-time board's replays (name to
// file), KEYS[7] the days that have boards (a sorted set of day numbers). A day's board is
// "{prefix}:day:N:ranking", its tags "...:held" (name to tag) and its replays "...:replays"; a
// script makes these names from the prefix it is given. A write that changes a board answers
// {outcome, version, member, score, ...} with that board's best rows after it, so that the
// server's copy of them needs no second round trip; one that changes nothing answers {outcome}.
// Rows of 0 hold their names and are never listed.

// Lets go of everything of a name on the days' boards (its holder frees it, or it is reclaimed).
#define CH_FORGET_DAYS                                                  \
    "local function forgetDays(name, prefix)\n"                         \
    "  for _, day in ipairs(redis.call('ZRANGE', KEYS[7], 0, -1)) do\n" \
    "    local base = prefix .. day\n"                                  \
    "    local tag = redis.call('HGET', base .. ':held', name)\n"       \
    "    if tag then\n"                                                 \
    "      redis.call('ZREM', base .. ':ranking', tag .. name)\n"       \
    "      redis.call('HDEL', base .. ':held', name)\n"                 \
    "      redis.call('HDEL', base .. ':replays', name)\n"              \
    "    end\n"                                                         \
    "  end\n"                                                           \
    "end\n"

// ARGV: name, key hash, score, skeleton, may claim ("1"), now, reclaim after, rows, replay ("" for
// a post without one), day (-1: the all-time board), the days' key prefix, the day's expiry.
// On a day's board the name is held on the all-time board as a post of 0 there would, then the
// day's row keeps the better score; only the day's best hundred keep their replays.
constexpr const char* kAddScript = CH_FORGET_DAYS R"lua(
local name = ARGV[1]
local skeleton = ARGV[4]
local day = tonumber(ARGV[10])
local score = tonumber(ARGV[3])
local allTime = score
if day >= 0 then allTime = 0 end
local held = redis.call('HGET', KEYS[2], name)
if not held and skeleton ~= '' then
  local other = redis.call('HGET', KEYS[4], skeleton)
  if other then
    local otherHeld = redis.call('HGET', KEYS[2], other)
    if otherHeld then name = other; held = otherHeld end
  end
end
local outcome = nil
local version = nil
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
    redis.call('HDEL', KEYS[6], name)
    forgetDays(name, ARGV[11])
    held = false
    name = ARGV[1]
  elseif stored and stored >= allTime then
    redis.call('HSET', KEYS[5], name, ARGV[6])
    if skeleton ~= '' then redis.call('HSETNX', KEYS[4], skeleton, name) end
    outcome = 'kept'
  else
    redis.call('ZREM', KEYS[1], member)
  end
elseif ARGV[5] ~= '1' then
  return {'quota'}
end
if not outcome then
  version = redis.call('INCR', KEYS[3])
  local tag = string.format('%015d', 999999999999999 - version)
  redis.call('ZADD', KEYS[1], allTime, tag .. name)
  redis.call('HSET', KEYS[2], name, tag .. ARGV[2])
  redis.call('HSET', KEYS[5], name, ARGV[6])
  if skeleton ~= '' then
    if held then redis.call('HSETNX', KEYS[4], skeleton, name)
    else redis.call('HSET', KEYS[4], skeleton, name) end
  end
  outcome = held and 'raised' or 'added'
  if day < 0 then
    if ARGV[9] ~= '' then redis.call('HSET', KEYS[6], name, ARGV[9])
    else redis.call('HDEL', KEYS[6], name) end
  end
end
local rows = tonumber(ARGV[8])
if day < 0 then
  if outcome == 'kept' then return {'kept'} end
  local answer = redis.call('ZREVRANGEBYSCORE', KEYS[1], '+inf', '(0', 'WITHSCORES', 'LIMIT', 0, rows)
  table.insert(answer, 1, tostring(version))
  table.insert(answer, 1, outcome)
  return answer
end
local base = ARGV[11] .. day
local ranking = base .. ':ranking'
local tags = base .. ':held'
local replays = base .. ':replays'
local dayTag = redis.call('HGET', tags, name)
if dayTag then
  local stored = tonumber(redis.call('ZSCORE', ranking, dayTag .. name))
  if stored and stored >= score then return {'kept'} end
  redis.call('ZREM', ranking, dayTag .. name)
end
version = redis.call('INCR', KEYS[3])
local tag = string.format('%015d', 999999999999999 - version)
redis.call('ZADD', ranking, score, tag .. name)
redis.call('HSET', tags, name, tag)
if redis.call('ZREVRANK', ranking, tag .. name) < 100 then
  redis.call('HSET', replays, name, ARGV[9])
  local out = redis.call('ZREVRANGE', ranking, 100, 100)
  if out[1] then redis.call('HDEL', replays, string.sub(out[1], 16)) end
end
for _, key in ipairs({ranking, tags, replays}) do redis.call('EXPIREAT', key, ARGV[12]) end
redis.call('ZADD', KEYS[7], day, day)
redis.call('ZREMRANGEBYSCORE', KEYS[7], '-inf', '(' .. (day - 29))
local answer = redis.call('ZREVRANGEBYSCORE', ranking, '+inf', '(0', 'WITHSCORES', 'LIMIT', 0, rows)
table.insert(answer, 1, tostring(version))
table.insert(answer, 1, dayTag and 'raised' or 'added')
return answer
)lua";

// ARGV: name, key hash, skeleton, rows, the days' key prefix.
constexpr const char* kDeleteScript = CH_FORGET_DAYS R"lua(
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
redis.call('HDEL', KEYS[6], name)
forgetDays(name, ARGV[5])
if ARGV[3] ~= '' and redis.call('HGET', KEYS[4], ARGV[3]) == name then
  redis.call('HDEL', KEYS[4], ARGV[3])
end
local version = redis.call('INCR', KEYS[3])
local answer = redis.call('ZREVRANGEBYSCORE', KEYS[1], '+inf', '(0', 'WITHSCORES', 'LIMIT', 0, tonumber(ARGV[4]))
table.insert(answer, 1, tostring(version))
table.insert(answer, 1, 'deleted')
return answer
)lua";

// ARGV: rows, day (-1: all-time), the days' key prefix. The version and the rows of one moment.
constexpr const char* kTopScript = R"lua(
local ranking = KEYS[1]
if tonumber(ARGV[2]) >= 0 then ranking = ARGV[3] .. ARGV[2] .. ':ranking' end
local answer = redis.call('ZREVRANGEBYSCORE', ranking, '+inf', '(0', 'WITHSCORES', 'LIMIT', 0, tonumber(ARGV[1]))
table.insert(answer, 1, tostring(redis.call('GET', KEYS[3]) or '0'))
table.insert(answer, 1, 'top')
return answer
)lua";

// ARGV: name, day (-1: all-time), the days' key prefix. Answers {'rank', place, size}.
constexpr const char* kRankScript = R"lua(
local name = ARGV[1]
local ranking = KEYS[1]
local member = nil
if tonumber(ARGV[2]) < 0 then
  local held = redis.call('HGET', KEYS[2], name)
  if held then member = string.sub(held, 1, 15) .. name end
else
  local base = ARGV[3] .. ARGV[2]
  ranking = base .. ':ranking'
  local tag = redis.call('HGET', base .. ':held', name)
  if tag then member = tag .. name end
end
local place = 0
if member then
  local score = redis.call('ZSCORE', ranking, member)
  if score and tonumber(score) > 0 then place = redis.call('ZREVRANK', ranking, member) + 1 end
end
return {'rank', tostring(place), tostring(redis.call('ZCOUNT', ranking, '(0', '+inf'))}
)lua";

// KEYS[1] the ticket's record; ARGV: the post's hash, the replay, when the ticket expires, the
// poster.
constexpr const char* kClaimScript = R"lua(
local hash = redis.call('HGET', KEYS[1], 'hash')
if not hash then
  redis.call('HSET', KEYS[1], 'hash', ARGV[1], 'replay', ARGV[2], 'poster', ARGV[4])
  redis.call('EXPIREAT', KEYS[1], ARGV[3])
  return {'first'}
end
if redis.call('HGET', KEYS[1], 'poster') ~= ARGV[4] then return {'foreign'} end
if hash == ARGV[1] then return {'same', redis.call('HGET', KEYS[1], 'verdict') or ''} end
local earlier = redis.call('HGET', KEYS[1], 'replay')
redis.call('HSET', KEYS[1], 'hash', ARGV[1], 'replay', ARGV[2])
redis.call('HDEL', KEYS[1], 'verdict')
return {'next', earlier}
)lua";

// KEYS[1] the ticket's record; ARGV: the post's hash, the verdict.
constexpr const char* kVerdictScript = R"lua(
if redis.call('HGET', KEYS[1], 'hash') == ARGV[1] then redis.call('HSET', KEYS[1], 'verdict', ARGV[2]) end
return {'noted'}
)lua";

// Names taken from the holders at once while old rows get their skeletons.
constexpr const char* kScanBatch = "500";

}  // namespace

RedisScoreBoard::RedisScoreBoard(RedisOptions options)
    : pool_(std::move(options)),
      prefix_("{" + pool_.options().keyPrefix + "}:"),
      ranking_(prefix_ + "ranking"),
      holders_(prefix_ + "holders"),
      arrivals_(prefix_ + "arrivals"),
      skeletons_(prefix_ + "skeletons"),
      posted_(prefix_ + "posted"),
      layout_(prefix_ + "layout"),
      replays_(prefix_ + "replays"),
      days_(prefix_ + "days") {
    addSha_ = pool_.load(kAddScript);
    deleteSha_ = pool_.load(kDeleteScript);
    topSha_ = pool_.load(kTopScript);
    rankSha_ = pool_.load(kRankScript);
    claimSha_ = pool_.load(kClaimScript);
    verdictSha_ = pool_.load(kVerdictScript);
}

RedisScoreBoard::~RedisScoreBoard() = default;

std::string RedisScoreBoard::runKey(const std::string& nonce) const {
    return prefix_ + "run:" + nonce;
}

std::string RedisScoreBoard::dayKey(std::int64_t day, std::string_view what) const {
    return prefix_ + "day:" + std::to_string(day) + ":" + std::string(what);
}

RedisReply RedisScoreBoard::runScript(const std::string& sha, const char* script,
                                      const std::vector<std::string_view>& args) {
    RedisReply reply = pool_.runScript(
        sha, script, {ranking_, holders_, arrivals_, skeletons_, posted_, replays_, days_}, args);
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements == 0 ||
        reply->element[0]->type != REDIS_REPLY_STRING) {
        throw StorageError(pool_.where() + ": script failed: " +
                           (reply.error() ? std::string(reply.text()) : std::string("odd answer")));
    }
    return reply;
}

std::pair<std::string, std::optional<Standing>> RedisScoreBoard::readAnswer(
    const RedisReply& reply) const {
    std::pair<std::string, std::optional<Standing>> answer{
        std::string(replyText(reply->element[0])), std::nullopt};
    if (reply->elements < 2) {
        return answer;
    }
    Standing standing;
    const std::string_view version = replyText(reply->element[1]);
    std::from_chars(version.data(), version.data() + version.size(), standing.version);
    for (std::size_t i = 2; i + 1 < reply->elements; i += 2) {
        const std::string_view member = replyText(reply->element[i]);
        const std::string_view score = replyText(reply->element[i + 1]);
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

WriteResult<AddOutcome> RedisScoreBoard::add(const NameClaim& claim, BoardId board,
                                             std::int64_t score, std::string_view replay,
                                             const ClaimRules& rules, int rows) {
    const std::string scoreText = std::to_string(score);
    const std::string now = std::to_string(rules.now);
    const std::string after = std::to_string(rules.reclaimAfter);
    const std::string count = std::to_string(rows);
    const std::string day = std::to_string(board.day);
    const std::string expiry = std::to_string((board.day + kDaysKept) * kSecondsADay);
    const std::string days = prefix_ + "day:";
    auto [outcome, standing] = readAnswer(
        runScript(addSha_, kAddScript,
                  {claim.name, claim.keyHash, scoreText, claim.skeleton, rules.mayClaim ? "1" : "0",
                   now, after, count, replay, day, days, expiry}));
    static const std::pair<std::string_view, AddOutcome> kOutcomes[] = {
        {"added", AddOutcome::Added},     {"raised", AddOutcome::Raised},
        {"kept", AddOutcome::Kept},       {"lookalike", AddOutcome::Lookalike},
        {"quota", AddOutcome::OverQuota}, {"refused", AddOutcome::Refused}};
    for (const auto& [said, meant] : kOutcomes) {
        if (outcome == said) {
            return {meant, std::move(standing)};
        }
    }
    throw StorageError(pool_.where() + ": script said " + outcome);
}

WriteResult<AddOutcome> RedisScoreBoard::addScore(const NameClaim& claim, std::int64_t score,
                                                  const ClaimRules& rules, int rows) {
    return add(claim, {}, score, {}, rules, rows);
}

WriteResult<AddOutcome> RedisScoreBoard::addRun(const NameClaim& claim, BoardId board,
                                                std::int64_t score, std::string_view replay,
                                                const ClaimRules& rules, int rows) {
    return add(claim, board, score, replay, rules, rows);
}

WriteResult<DeleteOutcome> RedisScoreBoard::deleteScore(const NameClaim& claim, int rows) {
    const std::string count = std::to_string(rows);
    const std::string days = prefix_ + "day:";
    auto [outcome, standing] = readAnswer(runScript(
        deleteSha_, kDeleteScript, {claim.name, claim.keyHash, claim.skeleton, count, days}));
    if (outcome == "deleted") {
        return {DeleteOutcome::Deleted, std::move(standing)};
    }
    if (outcome == "missing") {
        return {DeleteOutcome::Missing, {}};
    }
    return {DeleteOutcome::Refused, {}};
}

Standing RedisScoreBoard::top(int count, BoardId board) {
    const std::string days = prefix_ + "day:";
    auto [outcome, standing] = readAnswer(
        runScript(topSha_, kTopScript, {std::to_string(count), std::to_string(board.day), days}));
    if (!standing) {
        throw StorageError(pool_.where() + ": cannot read the ranking");
    }
    return std::move(*standing);
}

Rank RedisScoreBoard::rank(const std::string& name, BoardId board) {
    const std::string days = prefix_ + "day:";
    const RedisReply reply =
        runScript(rankSha_, kRankScript, {name, std::to_string(board.day), days});
    Rank rank;
    if (reply->elements == 3) {
        const std::string_view place = replyText(reply->element[1]);
        const std::string_view size = replyText(reply->element[2]);
        std::from_chars(place.data(), place.data() + place.size(), rank.place);
        std::from_chars(size.data(), size.data() + size.size(), rank.size);
    }
    return rank;
}

std::optional<std::string> RedisScoreBoard::replay(const std::string& name, BoardId board) {
    const std::string key = board.daily() ? dayKey(board.day, "replays") : replays_;
    const RedisReply reply = pool_.command({"HGET", key, name});
    if (reply.error()) {
        throw StorageError(pool_.where() + ": cannot read a replay: " + std::string(reply.text()));
    }
    if (reply->type != REDIS_REPLY_STRING) {
        return std::nullopt;
    }
    return std::string(reply.text());
}

RunRecord RedisScoreBoard::claimRun(const RunClaim& claim) {
    const std::string expires = std::to_string(claim.expires);
    const RedisReply reply = pool_.runScript(claimSha_, kClaimScript, {runKey(claim.nonce)},
                                             {claim.postHash, claim.replay, expires, claim.poster});
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements == 0) {
        throw StorageError(pool_.where() + ": cannot note a ticket: " +
                           (reply.error() ? std::string(reply.text()) : std::string("odd answer")));
    }
    const std::string_view kind = replyText(reply->element[0]);
    RunRecord record;
    if (kind == "same") {
        record.kind = RunRecord::Kind::Same;
        record.verdict = reply->elements > 1 ? replyText(reply->element[1]) : "";
    } else if (kind == "foreign") {
        record.kind = RunRecord::Kind::Foreign;
    } else if (kind == "next") {
        record.kind = RunRecord::Kind::Next;
        record.earlier = reply->elements > 1 ? replyText(reply->element[1]) : "";
    }
    return record;
}

void RedisScoreBoard::recordVerdict(const std::string& nonce, const std::string& postHash,
                                    const std::string& verdict) {
    const RedisReply reply =
        pool_.runScript(verdictSha_, kVerdictScript, {runKey(nonce)}, {postHash, verdict});
    if (reply.error()) {
        throw StorageError(pool_.where() + ": cannot note a verdict: " + std::string(reply.text()));
    }
}

void RedisScoreBoard::keyOldRows(const std::function<std::string(std::string_view)>& skeletonOf) {
    RedisReply done = pool_.command({"GET", layout_});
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
        RedisReply page = pool_.command({"HSCAN", holders_, cursor, "COUNT", kScanBatch});
        if (page->type != REDIS_REPLY_ARRAY || page->elements != 2) {
            throw StorageError(pool_.where() + ": cannot scan names");
        }
        cursor = replyText(page->element[0]);
        const redisReply* names = page->element[1];
        for (std::size_t i = 0; i + 1 < names->elements; i += 2) {
            const std::string name(replyText(names->element[i]));
            const std::string skeleton = skeletonOf(name);
            if (!skeleton.empty()) {
                pool_.command({"HSETNX", skeletons_, skeleton, name});
            }
            pool_.command({"HSETNX", posted_, name, now});
        }
    } while (cursor != "0");
    pool_.command({"SET", layout_, "2"});
}

std::string RedisScoreBoard::describe() const {
    return pool_.where() + " (keys {" + pool_.options().keyPrefix + "}:*)";
}

}  // namespace ch::server
