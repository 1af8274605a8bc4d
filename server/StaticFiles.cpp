/*
 * Maps a request target to a regular file under one root folder, with its content type and whether
 * a gzip copy takes its place. The path is decoded first, then refused if a piece starts with a
 * dot, and at last resolved through links and compared with the root, so both the spelling and the
 * destination are checked. takesGzip() turns a client's header into the yes or no that find()
 * accepts as its second argument. The only state is the resolved root, set at construction and not
 * changed by lookups.
 */
#include "server/StaticFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "server/RequestRules.h"
#include "server/ScoreRules.h"

namespace ch::server {

namespace {

// "%XX" escapes of a URL path made bytes; nothing for a broken escape or a NUL.
std::optional<std::string> decodePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c == '%') {
            // Both digits must lie within the path: for "%4" alone, i + 2 equals the size, 2, and
            // the escape is refused.
            if (i + 2 >= path.size()) {
                return std::nullopt;
            }
            const int high = hexDigitValue(path[i + 1]);
            const int low = hexDigitValue(path[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // "%41" gives 4 * 16 + 1 = 65, an "A". The result is not decoded again, so "%252e"
            // ends as the text "%2e".
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Tested after decoding, so a raw NUL and "%00" are both refused.
        if (c == '\0') {
            return std::nullopt;
        }
        out += c;
    }
    return out;
}

}  // namespace

// canonical() throws when the folder does not exist. The root must be absolute and free of links,
// because find() compares it with paths resolved the same way.
StaticFiles::StaticFiles(const std::filesystem::path& root)
    : root_(std::filesystem::canonical(root)) {}

bool StaticFiles::isUsableRoot(const std::filesystem::path& root) {
    std::error_code error;
    return std::filesystem::is_directory(root, error);
}

bool StaticFiles::takesGzip(std::string_view acceptEncoding) {
    const auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
            s.remove_prefix(1);
        }
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
            s.remove_suffix(1);
        }
        return s;
    };
    const auto lower = [](std::string_view s) {
        std::string out(s);
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return out;
    };
    while (!acceptEncoding.empty()) {
        const std::size_t comma = std::min(acceptEncoding.find(','), acceptEncoding.size());
        const std::string_view item = acceptEncoding.substr(0, comma);
        // The last item has no comma after it; the min() then empties the view, which ends the
        // loop, rather than stepping past its end.
        acceptEncoding.remove_prefix(std::min(comma + 1, acceptEncoding.size()));
        const std::size_t semicolon = std::min(item.find(';'), item.size());
        const std::string coding = lower(trim(item.substr(0, semicolon)));
        if (coding != "gzip" && coding != "*") {
            continue;
        }
        // "q=0" (also "q=0.0", "q=0.000") refuses the coding.
        std::string params = lower(item.substr(semicolon));
        params.erase(std::remove_if(params.begin(), params.end(),
                                    [](char c) { return c == ' ' || c == '\t'; }),
                     params.end());
        const std::size_t q = params.find(";q=");
        if (q == std::string::npos) {
            return true;
        }
        // Without a later ";" the length is huge and substr() cuts it at the end: ";q=0.5" gives
        // "0.5", and ";q=0;x=1" gives "0".
        const std::string value = params.substr(q + 3, params.find(';', q + 1) - (q + 3));
        return value.find_first_not_of("0.") != std::string::npos;
    }
    return false;
}

std::optional<StaticFiles::File> StaticFiles::find(std::string_view target, bool takesGzip) const {
    // Decoding comes before the split, so "%2e%2e" and "%2f" are judged as the dots and slash they
    // stand for.
    const auto path = decodePath(targetPath(target));
    if (!path || !path->starts_with('/')) {
        return std::nullopt;
    }
    // Each piece between slashes must be a plain name: no ".." that climbs, no "." or hidden
    // name. Empty pieces ("//") are skipped, as a file system does.
    std::filesystem::path relative;
    std::size_t start = 1;
    while (start <= path->size()) {
        const std::size_t end = std::min(path->find('/', start), path->size());
        const std::string_view piece = std::string_view(*path).substr(start, end - start);
        if (piece.starts_with('.')) {
            return std::nullopt;
        }
        if (!piece.empty()) {
            relative /= std::string(piece);
        }
        start = end + 1;
    }
    std::error_code error;
    std::filesystem::path wanted = root_ / relative;
    // For "/" the relative path is empty, so the root itself is the folder whose index.html is
    // wanted.
    if (std::filesystem::is_directory(wanted, error)) {
        wanted /= "index.html";
    }
    // A link inside the folder may point anywhere: what counts is where it leads.
    const std::filesystem::path real = std::filesystem::canonical(wanted, error);
    if (error || !std::filesystem::is_regular_file(real, error)) {
        return std::nullopt;
    }
    // The comparison goes by path components, not characters: with root /srv/www, the file
    // /srv/www2/a differs at "www2" and is refused.
    const auto [rootEnd, realAt] =
        std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
    if (rootEnd != root_.end() || realAt == real.end()) {
        return std::nullopt;
    }
    if (takesGzip) {
        // The copy must be a plain file inside the folder as well.
        std::filesystem::path copy = std::filesystem::canonical(wanted.string() + ".gz", error);
        const auto [copyRootEnd, copyAt] =
            std::mismatch(root_.begin(), root_.end(), copy.begin(), copy.end());
        // The first test of error must precede is_regular_file(), which overwrites it. A missing
        // or unsuitable copy is no failure: the plain file is returned below.
        if (!error && std::filesystem::is_regular_file(copy, error) && !error &&
            copyRootEnd == root_.end() && copyAt != copy.end()) {
            // The type comes from the original, since ".gz" is not in the table and would give the
            // fallback type.
            return File{std::move(copy), contentType(real), true};
        }
    }
    return File{real, contentType(real)};
}

std::string_view StaticFiles::contentType(const std::filesystem::path& file) {
    // The array size must equal the number of rows: a spare entry would be a pair of empty
    // strings, matching a file without an extension and giving it an empty type.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".data", "application/octet-stream"},
    }};
    const std::string extension = file.extension().string();
    for (const auto& [suffix, type] : kTypes) {
        // The match is exact, case included, so ".PNG" gets the fallback type.
        if (extension == suffix) {
            return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace ch::server
