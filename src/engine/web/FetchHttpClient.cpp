/*
 * Sends form posts through emscripten_fetch and hands the results over once a frame. postForm()
 * creates a Transfer and starts it or leaves it queued; the browser's callbacks only record the
 * outcome in it, and poll() completes the finished ones and starts waiting ones in the freed
 * places. The caller and the Transfer share the reply object, so the caller can watch it while the
 * request is under way. Requests are counted per origin to keep to the connection limit.
 */
#include "engine/web/FetchHttpClient.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "engine/EngineAccess.h"
#include "engine/net/FormEncoding.h"

namespace ch {

namespace {
// The origin ("https://host:port") of an absolute or page-relative URL, by the browser's own
// URL parser, or "" when it cannot read it.
// clang-format off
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
    return origin;
}
}  // namespace

// One request from postForm() to completion. The fetch holds its address as userData, so it is
// owned through a unique_ptr and does not move when the list grows or shrinks.
struct FetchHttpClient::Transfer {
    enum class State { Queued, Running, Finished };
    FetchHttpClient* client = nullptr;
    emscripten_fetch_t* fetch = nullptr;
    std::shared_ptr<HttpReply> reply = std::make_shared<HttpReply>();
    std::string url;
    std::string origin;
    // Kept here because the fetch reads the request body through a pointer while it runs.
    std::string body;
    State state = State::Queued;
    double startedMs = 0.0;  // emscripten_get_now(), milliseconds
    long status = 0;
    std::string received;
    bool failed = false;
    bool overCap = false;

    // The browser's callbacks come between frames; they only note what happened, and poll()
    // hands it to the game.
    static void onSuccess(emscripten_fetch_t* fetch) { finished(fetch, false); }
    static void onError(emscripten_fetch_t* fetch) { finished(fetch, true); }
    static void onProgress(emscripten_fetch_t* fetch) {
        auto& t = *static_cast<Transfer*>(fetch->userData);
        const std::size_t cap = t.client->options_.maxReplyBytes;
        // The announced total can trip the cap before the body has arrived; the running count
        // covers a reply that announces no size. A reply of exactly the cap passes.
        if (fetch->totalBytes > cap || fetch->dataOffset + fetch->numBytes > cap) {
            t.overCap = true;
        }
    }
    static void finished(emscripten_fetch_t* fetch, bool failed) {
        auto& t = *static_cast<Transfer*>(fetch->userData);
        t.status = fetch->status;
        t.failed = failed;
        if (fetch->data != nullptr && fetch->numBytes > 0) {
            // Copied out, because closing the fetch frees its buffer.
            t.received.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        }
        t.state = State::Finished;
    }
};

FetchHttpClient::FetchHttpClient(Log& log, HttpClientOptions options)
    : log_(log), options_(std::move(options)) {}

FetchHttpClient::~FetchHttpClient() {
    for (auto& transfer : transfers_) {
        if (transfer->fetch != nullptr) {
            // Closing a running fetch calls its error callback, which writes to the Transfer, so
            // the Transfer must still exist at this point.
            emscripten_fetch_close(transfer->fetch);
        }
        // The game may still hold the reply, so it has to end up finished and not pending for
        // ever.
        EngineAccess::finish(*transfer->reply, 0, "", "cancelled");
    }
}

std::shared_ptr<const HttpReply> FetchHttpClient::postForm(const std::string& url,
                                                           const std::vector<FormField>& fields) {
    auto transfer = std::make_unique<Transfer>();
    transfer->client = this;
    transfer->url = url;
    transfer->origin = originOf(url);
    transfer->body = encodeForm(fields);
    std::shared_ptr<const HttpReply> reply = transfer->reply;
    // With no readable origin the reply is already finished as failed when the caller gets it, and
    // nothing joins the list.
    if (transfer->origin.empty()) {
        log_.write(options_.logName + ": cannot start a transfer (" + loggableUrl(url) + ")");
        EngineAccess::finish(*transfer->reply, 0, "", "cannot start a transfer");
        return reply;
    }
    Transfer& t = *transfer;
    transfers_.push_back(std::move(transfer));
    // A limit of zero or less means no limit. With a limit of 2 and two running to this origin, a
    // third stays Queued until poll() finds a free place.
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
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // Names and values alternate, and a null pointer ends the list.
    static const char* const headers[] = {"Content-Type", "application/x-www-form-urlencoded",
                                          nullptr};
    attr.requestHeaders = headers;
    attr.requestData = t.body.data();
    attr.requestDataSize = t.body.size();
    attr.timeoutMSecs = static_cast<unsigned>(options_.totalTimeoutMs);
    attr.userData = &t;
    attr.onsuccess = &Transfer::onSuccess;
    attr.onerror = &Transfer::onError;
    attr.onprogress = &Transfer::onProgress;
    // Set before the call so that it cannot overwrite a Finished set by a callback.
    t.state = Transfer::State::Running;
    t.startedMs = emscripten_get_now();
    t.fetch = emscripten_fetch(&attr, t.url.c_str());
    // A fetch that could not be created is only marked here; the next poll() reports it like other
    // failures.
    if (t.fetch == nullptr) {
        t.failed = true;
        t.state = Transfer::State::Finished;
    }
}

// The order of the three passes matters: cutting off and completing come first, so the places they
// free can be filled in the same frame.
void FetchHttpClient::poll() {
    // A reply over the cap is cut off as soon as the browser says how large it is.
    for (auto& t : transfers_) {
        if (t->state == Transfer::State::Running && t->overCap) {
            // The close calls the error callback, so the fields below are set after it and have
            // the last word.
            emscripten_fetch_close(t->fetch);
            t->fetch = nullptr;
            t->failed = true;
            t->received.clear();
            t->state = Transfer::State::Finished;
        }
    }
    // Completions in the order the requests were made.
    for (std::size_t i = 0; i < transfers_.size();) {
        if (transfers_[i]->state != Transfer::State::Finished) {
            ++i;
            continue;
        }
        // Taken out of the list before completion, so inFlight() no longer counts it, while done
        // keeps it alive for complete(). The index stays put because the erase moves the next
        // transfer into its place.
        std::unique_ptr<Transfer> done = std::move(transfers_[i]);
        transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(i));
        complete(*done);
    }
    // The count is taken afresh for each transfer: with a limit of 2, one running and two queued,
    // only the first queued one starts. Without a limit nothing is ever Queued.
    for (auto& t : transfers_) {
        if (t->state == Transfer::State::Queued &&
            runningTo(t->origin) < static_cast<std::size_t>(options_.maxConnectionsPerHost)) {
            start(*t);
        }
    }
}

void FetchHttpClient::complete(Transfer& t) {
    if (t.fetch != nullptr) {
        emscripten_fetch_close(t.fetch);
        t.fetch = nullptr;
    }
    std::string error;
    // Tested first, since a cut-off transfer is also marked failed and would otherwise get a less
    // exact reason. The size test catches a large reply that no progress event reported.
    if (t.overCap || t.received.size() > options_.maxReplyBytes) {
        error = "reply larger than " + std::to_string(options_.maxReplyBytes) + " bytes";
        t.received.clear();
    } else if (t.failed && t.status == 0) {
        // Status 0 means no HTTP answer came, and the elapsed time tells the cases apart: with a
        // limit of 10000 ms, a failure after 10003 ms is a timeout and one after 40 ms is a lost
        // connection.
        const double elapsedMs = emscripten_get_now() - t.startedMs;
        error = elapsedMs >= static_cast<double>(options_.totalTimeoutMs)
                    ? "timed out after " + std::to_string(options_.totalTimeoutMs) + " ms"
                    : "no connection to the server";
    } else if (t.status >= 400) {
        // Decided by the status whether or not the browser reported an error, and the body
        // received is still passed on.
        error = "HTTP status " + std::to_string(t.status);
    } else if (t.failed) {
        error = "transfer failed";
    }
    if (!error.empty()) {
        log_.write(options_.logName + ": " + error + " (" + loggableUrl(t.url) + ")");
    }
    // An empty error marks success. This comes last because it moves the body and the error text
    // away.
    EngineAccess::finish(*t.reply, t.status, std::move(t.received), std::move(error));
}

}  // namespace ch
