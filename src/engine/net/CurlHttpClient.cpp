/*
 * Posts forms through one libcurl multi handle. postForm() builds a Transfer that owns the memory
 * libcurl points at, starts the connection and hands the caller a reply still to be finished.
 * poll() moves the transfers along, and complete() turns each finished one into a status, body and
 * error text before the Transfer is erased. A transfer that cannot start comes back with its reply
 * already finished and is not kept.
 */
#include "engine/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>

#include "engine/EngineAccess.h"
#include "engine/net/FormEncoding.h"

namespace ch {

namespace {

// libcurl's global set-up is done once for the process and never undone: other parts of the
// process may be using libcurl too.
void initCurlOnce() {
    static const bool ready = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)ready;
}

CURLM* multiOf(void* handle) {
    return static_cast<CURLM*>(handle);
}
}  // namespace

// One request with the memory libcurl uses while it runs. The body, the header list, the error
// buffer and the object's own address are handed over as plain pointers, so a Transfer lives on
// the heap and must stay in place until its handle is removed and cleaned up.
struct CurlHttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::shared_ptr<HttpReply> reply = std::make_shared<HttpReply>();
    std::string url;
    std::string body;
    std::string received;
    std::size_t cap = 0;
    bool overCap = false;
    std::array<char, CURL_ERROR_SIZE> error{};

    ~Transfer() {
        // The handle goes first, because it still refers to the header list. Both calls accept
        // null, which a transfer that failed early leaves here.
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    static std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        // This cannot wrap, since received is not allowed past cap. With a cap of 65536 and 60000
        // bytes held, a chunk of 16384 adds 5536 bytes and then aborts.
        const std::size_t room = transfer.cap - transfer.received.size();
        if (bytes > room) {
            transfer.received.append(data, room);
            transfer.overCap = true;
            return 0;  // anything but `bytes` aborts the transfer
        }
        transfer.received.append(data, bytes);
        return bytes;
    }
};

CurlHttpClient::CurlHttpClient(Log& log, HttpClientOptions options)
    : log_(log), options_(std::move(options)) {
    initCurlOnce();
    multi_ = curl_multi_init();
    if (multi_ != nullptr && options_.maxConnectionsPerHost > 0) {
        curl_multi_setopt(multiOf(multi_), CURLMOPT_MAX_HOST_CONNECTIONS,
                          options_.maxConnectionsPerHost);
    }
}

CurlHttpClient::~CurlHttpClient() {
    for (auto& transfer : transfers_) {
        // libcurl wants each easy handle out of the multi handle before it is cleaned up, and the
        // multi handle cleaned up last.
        curl_multi_remove_handle(multiOf(multi_), transfer->easy);
        EngineAccess::finish(*transfer->reply, 0, "", "cancelled");
    }
    transfers_.clear();
    curl_multi_cleanup(multiOf(multi_));
}

std::shared_ptr<const HttpReply> CurlHttpClient::postForm(const std::string& url,
                                                          const std::vector<FormField>& fields) {
    auto transfer = std::make_unique<Transfer>();
    transfer->url = url;
    transfer->body = encodeForm(fields);
    transfer->cap = options_.maxReplyBytes;
    std::shared_ptr<const HttpReply> reply = transfer->reply;

    transfer->easy = curl_easy_init();
    if (!multi_ || !transfer->easy) {
        log_.write(options_.logName + ": cannot start a transfer (" + loggableUrl(url) + ")");
        EngineAccess::finish(*transfer->reply, 0, "", "cannot start a transfer");
        return reply;
    }
    CURL* easy = transfer->easy;
    transfer->headers =
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    // No "Expect: 100-continue" round trip before the body.
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl does not copy the body here; it reads transfer->body for as long as the transfer
    // runs.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(transfer->body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    // Lets poll() get from a finished easy handle back to its Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(transfer.get()));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error.data());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.totalTimeoutMs);
    // Refuses a reply whose announced length is over the cap; onData() catches one that announces
    // none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(options_.maxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A proxy from the environment never sees the plain-HTTP talk with a server on this machine
    // (and could not reach it anyway).
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // The form goes only to the URL given: a redirect is not followed, and its 3xx status
    // completes without an error text.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
    }
    if (curl_multi_add_handle(multiOf(multi_), easy) != CURLM_OK) {
        log_.write(options_.logName + ": cannot start a transfer (" + loggableUrl(url) + ")");
        EngineAccess::finish(*transfer->reply, 0, "", "cannot start a transfer");
        return reply;
    }
    transfers_.push_back(std::move(transfer));
    // Start connecting at once, so the request leaves in the frame that made it; this never
    // waits on the network, and the reply still completes only in poll().
    int running = 0;
    curl_multi_perform(multiOf(multi_), &running);
    return reply;
}

void CurlHttpClient::poll() {
    if (transfers_.empty()) {
        return;
    }
    int running = 0;
    curl_multi_perform(multiOf(multi_), &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multiOf(multi_), &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        char* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        auto* done = reinterpret_cast<Transfer*>(owner);
        const CURLcode result = message->data.result;
        // `message` is not valid once its handle leaves the multi handle.
        complete(*done, result);
        // complete() has taken the handle out of the multi handle by now, so destroying the
        // Transfer may clean it up.
        std::erase_if(transfers_, [done](const auto& transfer) { return transfer.get() == done; });
    }
}

// Takes the transfer out of the multi handle and finishes its reply. The status stays 0 when no
// response arrived; a body received before a failure is passed on with the error.
void CurlHttpClient::complete(Transfer& transfer, int result) {
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    // The reply's headers are read while the handle still holds them.
    int retryAfter = -1;
    curl_header* header = nullptr;
    if (status != 0 &&
        curl_easy_header(transfer.easy, "Retry-After", 0, CURLH_HEADER, -1, &header) == CURLHE_OK) {
        retryAfter = retryAfterSeconds(header->value);
    }
    curl_multi_remove_handle(multiOf(multi_), transfer.easy);
    std::string error;
    if (result != CURLE_OK) {
        // Checked first, because the abort from onData() arrives as a plain write error, whose
        // text would hide the real reason.
        if (transfer.overCap || result == CURLE_FILESIZE_EXCEEDED) {
            error = "reply larger than " + std::to_string(options_.maxReplyBytes) + " bytes";
        } else if (transfer.error[0] != '\0') {
            error = transfer.error.data();
        } else {
            error = curl_easy_strerror(static_cast<CURLcode>(result));
        }
    } else if (status >= 400) {
        // The transfer itself worked, so a 503 keeps its body and gets the error "HTTP status
        // 503".
        error = "HTTP status " + std::to_string(status);
    }
    if (!error.empty()) {
        log_.write(options_.logName + ": " + error + " (" + loggableUrl(transfer.url) + ")");
    }
    EngineAccess::finish(*transfer.reply, status, std::move(transfer.received), std::move(error),
                         retryAfter);
}

}  // namespace ch
