#pragma once

#include <boost/beast/http/message.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/StaticFiles.h"

namespace ch::server {

/// What a GET or HEAD of a file of the web root answers, from the file's validators and the
/// request's conditions: 304 when the client's copy is the current one (If-None-Match, else
/// If-Modified-Since), 206 with the one range asked for (Range, unless If-Range names another
/// version), 416 for a range past the end, else 200 with the whole file. Several ranges in one
/// request are answered with the whole file, which HTTP allows.
struct FileReplyPlan {
    int status = 200;
    std::uint64_t offset = 0;  ///< first byte of the file in the body
    std::uint64_t length = 0;  ///< bytes of the body (0 for 304 and 416)
    std::string contentRange;  ///< for 206 and 416
};

FileReplyPlan planFileReply(const StaticFiles::File& file,
                            const boost::beast::http::request_header<>& head);

/// A time (seconds since 1970, UTC) as an HTTP date, "Sun, 06 Nov 1994 08:49:37 GMT".
std::string httpDate(std::int64_t seconds);
/// The time an HTTP date in that form says; nothing for any other text.
std::optional<std::int64_t> parseHttpDate(std::string_view text);

}  // namespace ch::server
