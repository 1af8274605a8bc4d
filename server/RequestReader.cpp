#include "server/RequestReader.h"

#include <boost/asio/buffer.hpp>

namespace ch::server {

RequestReader::RequestReader(std::size_t maxHeadBytes) : maxHeadBytes_(maxHeadBytes) {
    reset();
}

void RequestReader::reset() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(maxHeadBytes_));
    // The length is judged with the rest of the head (routeRequest), so that a long body of a
    // request refused for other reasons gets that reason.
    parser_->body_limit(boost::none);
    // The head alone first: the body is read only once the head has been judged.
    parser_->eager(false);
    refusal_.reset();
    startChecked_ = false;
}

std::size_t RequestReader::takeHead(std::string_view bytes) {
    boost::beast::error_code error;
    // Beast takes a head only once all of it has come, so the bytes taken are the whole head.
    const std::size_t used = parser_->put(boost::asio::buffer(bytes.data(), bytes.size()), error);
    if (error == boost::beast::http::error::need_more) {
        return 0;
    }
    if (error) {
        refusal_ = refusalForParseError(error, maxHeadBytes_).value_or(Refusal{0, {}, {}});
        return 0;
    }
    if (parser_->is_header_done() && hasFoldedLine(bytes.substr(0, used))) {
        refusal_ = Refusal{400, "folded header lines are not taken", {}};
        return 0;
    }
    return used;
}

bool RequestReader::declaresBody() const {
    return parser_->content_length().value_or(0) > 0 ||
           head().count(boost::beast::http::field::transfer_encoding) > 0;
}

void RequestReader::expectBody(std::size_t bytes) {
    parser_->body_limit(bytes);
    parser_->eager(true);
    startChecked_ = bytes <= protocol::kMaxBodyBytes;
}

std::size_t RequestReader::takeBody(std::string_view bytes) {
    if (parser_->is_done()) {  // a length of 0 ends the request with its head
        return 0;
    }
    boost::beast::error_code error;
    const std::size_t used = parser_->put(boost::asio::buffer(bytes.data(), bytes.size()), error);
    if (error && error != boost::beast::http::error::need_more) {
        refusal_ = refusalForParseError(error, maxHeadBytes_).value_or(Refusal{0, {}, {}});
        return 0;
    }
    // Only a run's score may bring a long body: the action comes first, so the first bytes say.
    const std::string& body = parser_->get().body();
    if (!startChecked_ && (body.size() >= protocol::kRunBodyStart.size() || parser_->is_done())) {
        startChecked_ = true;
        if (!body.starts_with(protocol::kRunBodyStart)) {
            refusal_ = Refusal{
                413, "request body over " + std::to_string(protocol::kMaxBodyBytes) + " bytes", {}};
            return 0;
        }
    }
    return used;
}

bool hasFoldedLine(std::string_view head) {
    // Every line after the request line starts after a CRLF; the last CRLF before the end is the
    // empty line's own.
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos && at + 2 < head.size();
         at = head.find("\r\n", at + 2)) {
        const char next = head[at + 2];
        if (next == ' ' || next == '\t') {
            return true;
        }
    }
    return false;
}

}  // namespace ch::server
