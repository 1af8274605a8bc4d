/*
 * Sends commands to Redis over blocking hiredis connections that are kept in idle_ between calls.
 * Every command, scripts included, ends in send, which owns a connection for one exchange and puts
 * it back only after an answer arrived. The mutex guards idle_ alone and is not held while
 * connecting or waiting, so callers on several threads do not queue behind each other's commands.
 */
#include "server/RedisPool.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <cerrno>

#include "server/ScoreBoard.h"

namespace ch::server {

namespace {

// 2500 ms becomes 2 seconds and 500000 microseconds.
timeval timevalOf(std::chrono::milliseconds ms) {
    return {static_cast<time_t>(ms.count() / 1000),
            static_cast<suseconds_t>(ms.count() % 1000 * 1000)};
}

}  // namespace

void RedisReply::Free::operator()(redisReply* reply) const {
    freeReplyObject(reply);
}

std::string_view RedisReply::text() const {
    return replyText(reply_.get());
}

bool RedisReply::error() const {
    return reply_ && reply_->type == REDIS_REPLY_ERROR;
}

std::string_view replyText(const redisReply* item) {
    // Nil and integer answers carry no str. The view points into the reply, so it must not outlive
    // it.
    if (!item || !item->str) {
        return {};
    }
    return {item->str, item->len};
}

void RedisPool::ContextDeleter::operator()(redisContext* context) const {
    redisFree(context);
}

RedisPool::RedisPool(RedisOptions options) : options_(std::move(options)) {
    idle_.push_back(connect());
}

RedisPool::~RedisPool() = default;

std::string RedisPool::where() const {
    return "Redis " + options_.endpoint.toString();
}

RedisPool::Context RedisPool::connect() const {
    const timeval timeout = timevalOf(options_.timeout);
    Context context(
        redisConnectWithTimeout(options_.endpoint.host.c_str(), options_.endpoint.port, timeout));
    if (!context) {
        throw StorageError(where() + ": out of memory");
    }
    // hiredis reports a failed connect inside a context that still has to be freed; the owning
    // pointer does that when the throw unwinds.
    if (context->err) {
        throw StorageError("cannot reach " + where() + ": " + context->errstr);
    }
    redisSetTimeout(context.get(), timeout);
    return context;
}

RedisReply RedisPool::command(const std::vector<std::string_view>& args) {
    return send(args, std::chrono::milliseconds(0));
}

RedisReply RedisPool::blockingCommand(const std::vector<std::string_view>& args,
                                      std::chrono::milliseconds wait) {
    return send(args, wait);
}

RedisReply RedisPool::send(const std::vector<std::string_view>& args,
                           std::chrono::milliseconds wait) {
    // Pointers and lengths go side by side, so arguments may hold zero bytes and need no
    // terminator. They point into the caller's data, which must live until send returns.
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& arg : args) {
        argv.push_back(arg.data());
        lengths.push_back(arg.size());
    }
    // At most two passes: the first may use a pooled connection, the second always opens a new
    // one.
    for (int attempt = 0;; ++attempt) {
        Context context;
        if (attempt == 0) {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                context = std::move(idle_.back());
                idle_.pop_back();
            }
        } else {
            // Declared before the lock so that it is destroyed after it: the old connections are
            // closed with the mutex already free.
            std::vector<Context> dead;
            std::lock_guard lock(mutex_);
            dead.swap(idle_);
        }
        const bool reused = static_cast<bool>(context);
        if (!context) {
            context = connect();
        }
        if (wait.count() > 0) {
            // A blocking read of 5000 ms with a timeout of 2000 ms may take 7000 ms, so Redis can
            // end its own wait first. The normal timeout is set again before the connection is
            // pooled.
            redisSetTimeout(context.get(), timevalOf(options_.timeout + wait));
        }
        RedisReply reply(static_cast<redisReply*>(redisCommandArgv(
            context.get(), static_cast<int>(argv.size()), argv.data(), lengths.data())));
        if (reply) {
            if (wait.count() > 0) {
                redisSetTimeout(context.get(), timevalOf(options_.timeout));
            }
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(context));
            return reply;
        }
        // A timeout is not a dead connection: trying again would only wait as long again.
        const bool timedOut = context->err == REDIS_ERR_IO && errno == EAGAIN;
        // Only a pooled connection that failed on the first pass, and not by timeout, earns the
        // second; a context that failed is freed here rather than pooled.
        if (!reused || attempt > 0 || timedOut) {
            throw StorageError(where() + ": " +
                               (timedOut ? std::string("no answer in time") : context->errstr));
        }
    }
}

std::string RedisPool::load(const char* script) {
    RedisReply reply = command({"SCRIPT", "LOAD", script});
    if (reply->type != REDIS_REPLY_STRING) {
        throw StorageError(where() + ": cannot load a script: " + std::string(reply.text()));
    }
    return std::string(reply.text());
}

RedisReply RedisPool::runScript(const std::string& sha, const char* script,
                                const std::vector<std::string_view>& keys,
                                const std::vector<std::string_view>& args) {
    // The call holds only views, so this string needs a name to outlive both commands.
    const std::string count = std::to_string(keys.size());
    std::vector<std::string_view> call = {"EVALSHA", sha, count};
    call.insert(call.end(), keys.begin(), keys.end());
    call.insert(call.end(), args.begin(), args.end());
    RedisReply reply = command(call);
    // EVAL takes the same key count, keys and arguments, so only the first two slots change. It
    // also caches the script, and later calls by hash work again.
    if (reply.error() && reply.text().starts_with("NOSCRIPT")) {
        call[0] = "EVAL";
        call[1] = script;
        reply = command(call);
    }
    return reply;
}

}  // namespace ch::server
