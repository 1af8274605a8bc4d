#include "engine/web/FetchHttpClient.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>

#include "engine/EngineAccess.h"
#include "engine/net/FormEncoding.h"

namespace ch {

namespace {
// How a transfer ended, as the JavaScript side tells it.
enum class Outcome { Done = 0, NoConnection = 1, TimedOut = 2, OverCap = 3, Cancelled = 4 };

// The JavaScript side, set up once on Module.chHttp. One routine makes a transfer: a POST of the
// form with fetch, aborted at the deadline, its reply read piece by piece and aborted once past
// the cap. The page runs it on its own thread, whose event loop runs between animation frames.
// Under node it runs in a worker thread: the game's loop never returns to node's event loop
// while it plays, so the worker makes the transfers and the frames take the finished ones
// from a message port without waiting (receiveMessageOnPort). The worker is started without
// the main thread's flags, so it has fetch however node was started.
// clang-format off
EM_JS(void, ch_http_set_up, (), {
    if (Module.chHttp) {
        return;
    }
    const transfer = function(request, finish) {
        const controller = new AbortController();
        let outcome = 0;
        let status = 0;
        let retryAfter = -1;
        const stop = function(why) {
            if (outcome === 0) {
                outcome = why;
            }
            controller.abort();
        };
        const timer = setTimeout(function() { stop(2); }, request.timeoutMs);
        const read = async function() {
            const response = await fetch(request.url, {
                method: 'POST',
                headers: {'Content-Type': 'application/x-www-form-urlencoded'},
                body: request.body,
                signal: controller.signal,
                credentials: 'same-origin',
                cache: 'no-store'
            });
            status = response.status;
            // Delay-seconds only (a date, or a header a cross-origin reply hides, is none).
            const wait = (response.headers.get('Retry-After') || "").trim();
            if (/^[0-9]{1,9}$/.test(wait)) {
                retryAfter = Math.min(Number(wait), 86400);
            }
            if (Number(response.headers.get('Content-Length') || 0) > request.maxBytes) {
                stop(3);
                return null;
            }
            const parts = [];
            let total = 0;
            if (response.body) {
                const reader = response.body.getReader();
                for (;;) {
                    const part = await reader.read();
                    if (part.done) {
                        break;
                    }
                    total += part.value.length;
                    if (total > request.maxBytes) {
                        stop(3);
                        return null;
                    }
                    parts.push(part.value);
                }
            }
            const bytes = new Uint8Array(total);
            let at = 0;
            for (const part of parts) {
                bytes.set(part, at);
                at += part.length;
            }
            return bytes;
        };
        read().then(
            function(bytes) {
                clearTimeout(timer);
                finish({status: status, outcome: outcome, bytes: outcome === 0 ? bytes : null,
                        retryAfter: retryAfter});
            },
            function() {
                clearTimeout(timer);
                finish({status: status, outcome: outcome || 1, bytes: null, retryAfter: -1});
            });
        return {abort: function() { stop(4); }};
    };

    const http = {transfers: new Map(), next: 1};
    const onNode = typeof process == 'object' && typeof process.versions == 'object' &&
                   !!process.versions.node;
    if (!onNode) {
        http.send = function(id, request) {
            const t = http.transfers.get(id);
            t.handle = transfer(request, function(result) { t.result = result; });
        };
        http.abort = function(id) {
            const t = http.transfers.get(id);
            if (t && t.handle) {
                t.handle.abort();
            }
        };
        http.poll = function() {};
    } else {
        const threads = require('worker_threads');
        const channel = new threads.MessageChannel();
        const worker = new threads.Worker(
            'const transfer = ' + transfer.toString() + ';' +
            'const port = require("worker_threads").workerData.port;' +
            'const running = new Map();' +
            'port.on("message", function(m) {' +
            '  if (m.abort) { const h = running.get(m.abort); if (h) h.abort(); return; }' +
            '  running.set(m.id, transfer(m, function(result) {' +
            '    running.delete(m.id);' +
            '    result.id = m.id;' +
            '    port.postMessage(result, result.bytes ? [result.bytes.buffer] : []);' +
            '  }));' +
            '});',
            {eval: true, execArgv: [], workerData: {port: channel.port2},
             transferList: [channel.port2]});
        worker.unref();
        http.send = function(id, request) {
            channel.port1.postMessage(Object.assign({id: id}, request), [request.body.buffer]);
        };
        http.abort = function(id) { channel.port1.postMessage({abort: id}); };
        http.poll = function() {
            for (;;) {
                const m = threads.receiveMessageOnPort(channel.port1);
                if (!m) {
                    break;
                }
                const t = http.transfers.get(m.message.id);
                if (t) {
                    t.result = m.message;
                }
            }
        };
    }
    Module.chHttp = http;
});

// Starts a transfer; its number for the calls below.
EM_JS(int, ch_http_start, (const char* url, const char* body, int bodyLength, int timeoutMs,
                           int maxBytes), {
    const http = Module.chHttp;
    const id = http.next++;
    http.transfers.set(id, {result: null});
    http.send(id, {url: UTF8ToString(url), body: HEAPU8.slice(body, body + bodyLength),
                   timeoutMs: timeoutMs, maxBytes: maxBytes});
    return id;
});

EM_JS(void, ch_http_poll, (), {
    Module.chHttp.poll();
});

// 1 once the transfer has ended, with its status, how it ended, its reply's length and its
// Retry-After seconds (-1: none) written.
EM_JS(int, ch_http_ended, (int id, int* status, int* outcome, int* length, int* retryAfter), {
    const t = Module.chHttp.transfers.get(id);
    if (!t || !t.result) {
        return 0;
    }
    HEAP32[status >> 2] = t.result.status;
    HEAP32[outcome >> 2] = t.result.outcome;
    HEAP32[length >> 2] = t.result.bytes ? t.result.bytes.length : 0;
    HEAP32[retryAfter >> 2] = t.result.retryAfter;
    return 1;
});

// Copies an ended transfer's reply to `out` (its length as ch_http_ended gave it) and forgets it.
EM_JS(void, ch_http_take, (int id, char* out), {
    const http = Module.chHttp;
    const t = http.transfers.get(id);
    if (t && t.result && t.result.bytes) {
        HEAPU8.set(t.result.bytes, out);
    }
    http.transfers.delete(id);
});

// Stops a transfer and forgets it.
EM_JS(void, ch_http_abort, (int id), {
    const http = Module.chHttp;
    http.abort(id);
    http.transfers.delete(id);
});

// The origin ("https://host:port") of an absolute or page-relative URL, by the browser's own
// URL parser, or "" when it cannot read it.
EM_JS(char*, ch_url_origin, (const char* url), {
    try {
        // Without a location the base stays undefined, and a relative URL then throws and ends in
        // the catch.
        const base = typeof location !== "undefined" ? location.href : undefined;
        const origin = new URL(UTF8ToString(url), base).origin;
        const size = lengthBytesUTF8(origin) + 1;
        // Allocated on the module's heap, so the caller owns the string; originOf() copies and
        // frees it.
        const out = _malloc(size);
        stringToUTF8(origin, out, size);
        return out;
    } catch (e) {
        return 0;
    }
});
// clang-format on

std::string originOf(const std::string& url) {
    char* raw = ch_url_origin(url.c_str());
    if (raw == nullptr) {
        return {};
    }
    std::string origin(raw);
    std::free(raw);
    // An opaque origin ("null": a data: or file: URL) is no server.
    return origin == "null" ? std::string() : origin;
}
}  // namespace

struct FetchHttpClient::Transfer {
    enum class State { Queued, Running };
    int id = 0;  // the JavaScript side's number while running
    std::shared_ptr<HttpReply> reply = std::make_shared<HttpReply>();
    std::string url;
    std::string origin;
    std::string body;
    State state = State::Queued;
    // How it ended.
    long status = 0;
    int retryAfter = -1;  // s, or none
    Outcome outcome = Outcome::Done;
    std::string received;
};

FetchHttpClient::FetchHttpClient(Log& log, HttpClientOptions options)
    : log_(log), options_(std::move(options)) {
    ch_http_set_up();
}

FetchHttpClient::~FetchHttpClient() {
    for (auto& transfer : transfers_) {
        if (transfer->state == Transfer::State::Running) {
            ch_http_abort(transfer->id);
        }
        EngineAccess::finish(*transfer->reply, 0, "", "cancelled");
    }
}

std::shared_ptr<const HttpReply> FetchHttpClient::postForm(const std::string& url,
                                                           const std::vector<FormField>& fields) {
    auto transfer = std::make_unique<Transfer>();
    transfer->url = url;
    transfer->origin = originOf(url);
    transfer->body = encodeForm(fields);
    std::shared_ptr<const HttpReply> reply = transfer->reply;
    if (transfer->origin.empty()) {
        log_.write(options_.logName + ": cannot start a transfer (" + loggableUrl(url) + ")");
        EngineAccess::finish(*transfer->reply, 0, "", "cannot start a transfer");
        return reply;
    }
    Transfer& t = *transfer;
    transfers_.push_back(std::move(transfer));
    if (options_.maxConnectionsPerHost <= 0 ||
        runningTo(t.origin) < static_cast<std::size_t>(options_.maxConnectionsPerHost)) {
        start(t);
    }
    return reply;
}

std::size_t FetchHttpClient::runningTo(const std::string& origin) const {
    return static_cast<std::size_t>(
        std::count_if(transfers_.begin(), transfers_.end(), [&origin](const auto& t) {
            // Queued and Finished transfers take no place, so one that has ended frees its place
            // even before it is completed.
            return t->origin == origin && t->state == Transfer::State::Running;
        }));
}

void FetchHttpClient::start(Transfer& t) {
    t.state = Transfer::State::Running;
    t.id = ch_http_start(t.url.c_str(), t.body.data(), static_cast<int>(t.body.size()),
                         static_cast<int>(options_.totalTimeoutMs),
                         static_cast<int>(options_.maxReplyBytes));
}

void FetchHttpClient::poll() {
    ch_http_poll();
    // Completions in the order the requests were made.
    for (std::size_t i = 0; i < transfers_.size();) {
        Transfer& t = *transfers_[i];
        if (t.state != Transfer::State::Running) {
            ++i;
            continue;
        }
        int status = 0;
        int outcome = 0;
        int length = 0;
        int retryAfter = -1;
        if (ch_http_ended(t.id, &status, &outcome, &length, &retryAfter) == 0) {
            ++i;
            continue;
        }
        t.status = status;
        t.retryAfter = retryAfter;
        t.outcome = static_cast<Outcome>(outcome);
        t.received.assign(static_cast<std::size_t>(length), '\0');
        ch_http_take(t.id, t.received.data());
        std::unique_ptr<Transfer> done = std::move(transfers_[i]);
        transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(i));
        complete(*done);
    }
    for (auto& t : transfers_) {
        if (t->state == Transfer::State::Queued &&
            runningTo(t->origin) < static_cast<std::size_t>(options_.maxConnectionsPerHost)) {
            start(*t);
        }
    }
}

void FetchHttpClient::complete(Transfer& t) {
    std::string error;
    switch (t.outcome) {
        case Outcome::OverCap:
            error = "reply larger than " + std::to_string(options_.maxReplyBytes) + " bytes";
            break;
        case Outcome::TimedOut:
            error = "timed out after " + std::to_string(options_.totalTimeoutMs) + " ms";
            break;
        case Outcome::NoConnection:
            error = t.status == 0 ? "no connection to the server" : "transfer failed";
            break;
        case Outcome::Cancelled:
            error = "cancelled";
            break;
        case Outcome::Done:
            if (t.status >= 400) {
                error = "HTTP status " + std::to_string(t.status);
            }
            break;
    }
    if (!error.empty()) {
        log_.write(options_.logName + ": " + error + " (" + loggableUrl(t.url) + ")");
    }
    EngineAccess::finish(*t.reply, t.status, std::move(t.received), std::move(error),
                         t.outcome == Outcome::Done ? t.retryAfter : -1);
}

}  // namespace ch
