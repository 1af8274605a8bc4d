// libFuzzer target: a request off the wire as the score server takes it apart. The server's own
// reader (the one its connections use), the decision on the head, the form parser and the field
// rules must take any bytes without a crash, a leak or undefined behaviour, and keep their
// promises: a form is only ever read from a body within the limit, with one plain length, from a
// head without folded lines.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/protocol/LeaderboardProtocol.h"
#include "server/NameRules.h"
#include "server/RequestReader.h"
#include "server/RequestRules.h"
#include "server/ScoreRules.h"

namespace {

namespace http = boost::beast::http;

void checkForm(std::string_view body) {
    static const ch::server::NameRules names;
    for (const auto& [name, value] : ch::server::parseFormBody(body)) {
        if (name.size() > body.size() || value.size() > body.size()) {
            std::abort();  // decoding only ever shrinks
        }
        const auto checked = names.check(value);
        if (const auto* kept = std::get_if<ch::server::CheckedName>(&checked)) {
            if (kept->name.empty() || kept->name.size() > ch::protocol::kMaxUserNameBytes ||
                kept->skeleton.empty()) {
                std::abort();  // a name is kept only within the limit, with its skeleton
            }
        }
        ch::server::parseScore(value);
        ch::server::isValidKey(value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ch;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkForm(bytes);

    server::RequestReader reader(protocol::kMaxHeadBytes);
    const std::size_t used = reader.takeHead(bytes);
    if (reader.refusal() || !reader.headDone()) {
        return 0;
    }
    const auto& head = reader.head();
    server::clientAddress("127.0.0.1", "127.0.0.1", head);
    const server::Route route = server::routeRequest(head, server::RoutePolicy{true, true});
    if (route.kind != server::RouteKind::ReadForm) {
        return 0;
    }
    if (route.bodyBytes > protocol::kMaxAddScoreBodyBytes ||
        head.count(http::field::content_length) != 1 ||
        head.count(http::field::transfer_encoding) != 0 ||
        server::hasFoldedLine(bytes.substr(0, used))) {
        std::abort();  // a form body is taken only with its one plain length, within the limit
    }
    reader.expectBody(route.bodyBytes);
    reader.takeBody(bytes.substr(used));
    if (!reader.refusal() && reader.done()) {
        if (reader.body().size() != route.bodyBytes) {
            std::abort();
        }
        if (reader.body().size() > protocol::kMaxBodyBytes &&
            !reader.body().starts_with(protocol::kRunBodyStart)) {
            std::abort();  // only a run's score is taken past the plain limit
        }
        checkForm(reader.body());
    }
    return 0;
}
