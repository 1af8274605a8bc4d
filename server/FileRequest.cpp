/*
 * Decides which status and which bytes answer a request for a static file, and converts HTTP dates
 * both ways. planFileReply() first asks unchanged() whether the client's copy is current, and only
 * then looks at a Range, which rangeStillFits() must allow and oneRange() must be able to read.
 * Conditions and ranges that cannot be read are ignored, so the reply falls back to the whole
 * file. Nothing here keeps state or opens the file; the caller sends the planned bytes.
 */
#include "server/FileRequest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>

namespace ch::server {

namespace http = boost::beast::http;

namespace {

constexpr std::array<std::string_view, 7> kDays = {"Thu", "Fri", "Sat", "Sun",
                                                   "Mon", "Tue", "Wed"};  // 1970-01-01 a Thursday
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// The whole text must be digits: from_chars stops at the first other character, so "12x" leaves
// `end` short of the text's end and gives nothing, as do a sign and a value over 64 bits.
std::optional<std::uint64_t> decimal(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Whether an If-None-Match value names the file's current version. The weak comparison: "W/"
// in front of a tag does not matter here.
bool matchesAny(std::string_view list, std::string_view etag) {
    while (!list.empty()) {
        // Without a comma find() returns npos, which min() turns into the rest of the list; the
        // clamp below then empties the list after its last tag and ends the loop.
        const std::size_t comma = std::min(list.find(','), list.size());
        std::string_view tag = trimmed(list.substr(0, comma));
        list.remove_prefix(std::min(comma + 1, list.size()));
        if (tag == "*") {
            return true;
        }
        if (tag.starts_with("W/")) {
            tag.remove_prefix(2);
        }
        if (tag == etag) {
            return true;
        }
    }
    return false;
}

// Whether the client's copy of the file is the current one.
bool unchanged(const StaticFiles::File& file, const http::request_header<>& head) {
    const auto match = head.find(http::field::if_none_match);
    // When If-None-Match is present it decides alone: if no tag matches, the file counts as
    // changed whatever If-Modified-Since says.
    if (match != head.end()) {
        return matchesAny(match->value(), file.etag);
    }
    const auto since = head.find(http::field::if_modified_since);
    if (since != head.end()) {
        const auto when = parseHttpDate(trimmed(since->value()));
        // An unreadable date counts as changed, so the file is sent.
        return when && file.modified <= *when;
    }
    return false;
}

// Whether a Range may be answered: no If-Range, or one that names the current version (its
// strong tag, or its exact date).
bool rangeStillFits(const StaticFiles::File& file, const http::request_header<>& head) {
    const auto condition = head.find(http::field::if_range);
    if (condition == head.end()) {
        return true;
    }
    const std::string_view value = trimmed(condition->value());
    if (value.starts_with('"') || value.starts_with("W/")) {
        return value == file.etag;
    }
    const auto when = parseHttpDate(value);
    // The date must be equal, not merely as late: a part of another version would not fit the
    // bytes the client already holds.
    return when && *when == file.modified;
}

// One "bytes=first-last" range of a file of `size` bytes, as offset and length; nothing when
// the header is not one such range, and a length of 0 when the range starts past the end.
std::optional<std::pair<std::uint64_t, std::uint64_t>> oneRange(std::string_view value,
                                                                std::uint64_t size) {
    value = trimmed(value);
    if (!value.starts_with("bytes=") || value.find(',') != std::string_view::npos) {
        return std::nullopt;
    }
    value.remove_prefix(6);
    const std::size_t dash = value.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view from = trimmed(value.substr(0, dash));
    const std::string_view to = trimmed(value.substr(dash + 1));
    // "bytes=-200" of 1000 bytes gives offset 800 and length 200. Asking for more than the file
    // has gives all of it, and "bytes=-0" gives length 0.
    if (from.empty()) {  // the last bytes
        const auto last = decimal(to);
        if (!last) {
            return std::nullopt;
        }
        const std::uint64_t length = std::min(*last, size);
        return std::pair{size - length, length};
    }
    const auto first = decimal(from);
    // An open end such as "bytes=900-" becomes the largest number, cut to the last byte below.
    const auto end = to.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : decimal(to);
    if (!first || !end || *end < *first) {
        return std::nullopt;
    }
    // This also catches every first byte of an empty file, so size - 1 below cannot wrap around.
    if (*first >= size) {
        return std::pair{*first, std::uint64_t{0}};
    }
    // Both ends are inclusive, hence the + 1: "bytes=900-" of 1000 bytes gives 999 - 900 + 1 =
    // 100.
    return std::pair{*first, std::min(*end, size - 1) - *first + 1};
}

// Gives -1 for anything but exactly two digits, which the range checks in parseHttpDate() then
// reject.
int twoDigits(std::string_view text) {
    const auto value = decimal(text);
    return text.size() == 2 && value ? static_cast<int>(*value) : -1;
}

}  // namespace

FileReplyPlan planFileReply(const StaticFiles::File& file, const http::request_header<>& head) {
    FileReplyPlan plan;
    // Checked before the range, so a current copy gets 304 even when a part was asked for; length
    // stays 0.
    if (unchanged(file, head)) {
        plan.status = 304;
        return plan;
    }
    plan.length = file.size;
    const auto range = head.find(http::field::range);
    // Ranges apply to GET alone; a HEAD gets 200 with the full length.
    if (head.method() != http::verb::get || range == head.end() || !rangeStillFits(file, head)) {
        return plan;
    }
    const auto wanted = oneRange(range->value(), file.size);
    if (!wanted) {
        return plan;
    }
    // Length 0 is how oneRange() reports a range that holds no byte of the file.
    if (wanted->second == 0) {
        plan.status = 416;
        plan.length = 0;
        plan.contentRange = "bytes */" + std::to_string(file.size);
        return plan;
    }
    plan.status = 206;
    plan.offset = wanted->first;
    plan.length = wanted->second;
    // The last position is inclusive: offset 800 and length 200 of 1000 give "bytes 800-999/1000".
    plan.contentRange = "bytes " + std::to_string(plan.offset) + "-" +
                        std::to_string(plan.offset + plan.length - 1) + "/" +
                        std::to_string(file.size);
    return plan;
}

std::string httpDate(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds when{std::chrono::seconds(seconds)};
    // floor rounds down before 1970 too, so the time of day is never negative.
    const sys_days day = floor<days>(when);
    const year_month_day date(day);
    const hh_mm_ss time(when - day);
    // The remainder is negative for days before 1970; adding 7 brings it back into the table: day
    // -1 gives 6, "Wed".
    const auto weekday = static_cast<std::size_t>(((day.time_since_epoch().count() % 7) + 7) % 7);
    const auto two = [](long value) {
        return std::string(value < 10 ? "0" : "") + std::to_string(value);
    };
    return std::string(kDays[weekday]) + ", " + two(static_cast<unsigned>(date.day())) + " " +
           std::string(kMonths[static_cast<unsigned>(date.month()) - 1]) + " " +
           std::to_string(static_cast<int>(date.year())) + " " + two(time.hours().count()) + ":" +
           two(time.minutes().count()) + ":" + two(time.seconds().count()) + " GMT";
}

std::optional<std::int64_t> parseHttpDate(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": the one form a server sends, and the one read here.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT") {
        return std::nullopt;
    }
    const auto month = std::find(kMonths.begin(), kMonths.end(), text.substr(8, 3));
    const auto year = decimal(text.substr(12, 4));
    const int day = twoDigits(text.substr(5, 2));
    const int hour = twoDigits(text.substr(17, 2));
    const int minute = twoDigits(text.substr(20, 2));
    const int second = twoDigits(text.substr(23, 2));
    // Second 60 is let through for leap seconds and counts as the first second of the next minute.
    if (month == kMonths.end() || !year || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 60) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day date{
        std::chrono::year(static_cast<int>(*year)),
        std::chrono::month(static_cast<unsigned>(month - kMonths.begin()) + 1),
        std::chrono::day(static_cast<unsigned>(day))};
    // Rejects days the month does not have, such as 31 April, which the checks above let pass.
    if (!date.ok()) {
        return std::nullopt;
    }
    // Days since 1970 times 86400 plus the time of day: 2 January 1970, 00:01:00 gives 86460.
    return sys_days(date).time_since_epoch().count() * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace ch::server
