/*
 * Turns a request target into a regular file under one folder, with the header values and bytes a
 * reply needs. find() decodes the path and refuses dot names, inside() resolves links and checks
 * where they lead, and describe() opens the chosen file or compressed copy and takes its bytes
 * from memory or disk. Kept bytes sit in a map that calls on several threads share; mutex_ guards
 * it and its running total keptBytes_, and the two must change together. Replies hold the bytes by
 * shared_ptr, so dropping an entry leaves a reply under way intact.
 */
#include "server/StaticFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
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
            // Both digits must lie inside the path: "%41" passes with i = 0 and size 3, while "%4"
            // stops here before path[i + 2] is read past the end.
            if (i + 2 >= path.size()) {
                return std::nullopt;
            }
            const int high = hexDigitValue(path[i + 1]);
            const int low = hexDigitValue(path[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Checked after decoding, so a raw NUL and "%00" are both refused; a NUL would cut the
        // name short once it reaches open() as a C string.
        if (c == '\0') {
            return std::nullopt;
        }
        out += c;
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: std::tolower is undefined for a negative char other than EOF,
               // and header bytes above 0x7F can be negative.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether the parameters of one Accept-Encoding item ("; q=0.5") leave its coding acceptable:
// only a weight of 0 ("q=0", "q=0.0", "q=0.000") refuses it.
bool weightAccepts(std::string_view params) {
    while (!params.empty()) {
        const std::size_t semicolon = std::min(params.find(';'), params.size());
        const std::string_view param = trimmed(params.substr(0, semicolon));
        params.remove_prefix(std::min(semicolon + 1, params.size()));
        if (param.size() >= 2 && (param[0] == 'q' || param[0] == 'Q')) {
            const std::string_view rest = trimmed(param.substr(1));
            if (rest.starts_with('=')) {
                const std::string_view value = trimmed(rest.substr(1));
                // Any character besides "0" and "." makes the weight non-zero: "0.5" is accepted
                // for its 5, "0.000" is refused, and so is an empty weight ("q=").
                return value.find_first_not_of("0.") != std::string_view::npos;
            }
        }
    }
    return true;
}

// Hex digits of a number, for validators.
std::string hex(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // The lowest digit comes out first, so each one goes in front: 26 gives "a", then "1a". The
    // do-while makes 0 come out as "0" rather than as an empty string.
    do {
        out.insert(out.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return out;
}

// The whole of an open file, or nothing when it cannot be read as long as it said it was.
std::optional<std::string> readAll(int fd, std::uint64_t size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pread may return fewer bytes than asked, hence the loop. A return of 0 means the file
        // became shorter after its size was taken, and that counts as a failure. An empty file
        // skips the loop and yields an empty string, which differs from nothing.
        const ssize_t got =
            pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got <= 0) {
            return std::nullopt;
        }
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

}  // namespace

// The root is stored with its links resolved because inside() compares it piece by piece with
// resolved paths. canonical() throws when the folder does not exist.
StaticFiles::StaticFiles(const std::filesystem::path& root, std::size_t memoryBudget)
    : root_(std::filesystem::canonical(root)), memoryBudget_(memoryBudget) {}

bool StaticFiles::isUsableRoot(const std::filesystem::path& root) {
    std::error_code error;
    return std::filesystem::is_directory(root, error);
}

bool StaticFiles::takes(std::string_view acceptEncoding, std::string_view coding) {
    // A coding named on its own has the last word; "*" stands for every coding not named.
    std::optional<bool> named;
    std::optional<bool> any;
    while (!acceptEncoding.empty()) {
        const std::size_t comma = std::min(acceptEncoding.find(','), acceptEncoding.size());
        const std::string_view item = acceptEncoding.substr(0, comma);
        acceptEncoding.remove_prefix(std::min(comma + 1, acceptEncoding.size()));
        const std::size_t semicolon = std::min(item.find(';'), item.size());
        const std::string_view name = trimmed(item.substr(0, semicolon));
        // The rest is passed with its leading ";", which weightAccepts() reads as an empty
        // parameter and skips; an item without parameters passes an empty string and is accepted.
        const bool accepted = weightAccepts(item.substr(semicolon));
        if (sameLetters(name, coding)) {
            named = accepted;
        } else if (name == "*") {
            any = accepted;
        }
    }
    // For "gzip;q=0, *", gzip is refused by its own entry and br is taken through "*". With
    // neither a name nor "*", the coding is not taken, so an empty header gets the plain file.
    return named.value_or(any.value_or(false));
}

std::optional<std::filesystem::path> StaticFiles::inside(
    const std::filesystem::path& wanted) const {
    // A link inside the folder may point anywhere: what counts is where it leads.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(wanted, error);
    if (error || !std::filesystem::is_regular_file(real, error) || error) {
        return std::nullopt;
    }
    // Paths are compared by whole pieces, not characters, so a root "/srv/web" does not match
    // "/srv/web2/a.js". The whole root must be used up and something must follow it; realAt then
    // marks the first piece below the root.
    const auto [rootEnd, realAt] =
        std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
    if (rootEnd != root_.end() || realAt == real.end()) {
        return std::nullopt;
    }
    // Only the pieces below the root are checked, so the root itself may lie under a folder whose
    // name starts with a dot.
    for (auto piece = realAt; piece != real.end(); ++piece) {
        if (piece->string().starts_with('.')) {
            return std::nullopt;  // a link to a hidden file is as hidden as the file
        }
    }
    return real;
}

std::optional<StaticFiles::File> StaticFiles::find(std::string_view target,
                                                   std::string_view acceptEncoding) const {
    // Decoding comes before the split into pieces, so "%2e%2e" is judged as ".." and "%2F"
    // separates pieces just as "/" does.
    const auto path = decodePath(targetPath(target));
    if (!path || !path->starts_with('/')) {
        return std::nullopt;
    }
    // Each piece between slashes must be a plain name: no ".." that climbs, no "." or hidden
    // name. Empty pieces ("//") are skipped, as a file system does.
    std::filesystem::path relative;
    std::size_t start = 1;
    // "/a//b.js" gives the pieces "a", "" and "b.js", hence "a/b.js". For "/" the one piece is
    // empty, so `relative` stays empty and the root's own index.html is looked up below.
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
    if (std::filesystem::is_directory(wanted, error)) {
        wanted /= "index.html";
    }
    // The original must exist and pass the checks even when a compressed copy is sent in its
    // place.
    const auto real = inside(wanted);
    if (!real) {
        return std::nullopt;
    }
    // The copy must be a plain file inside the folder as well.
    static constexpr std::pair<std::string_view, std::string_view> kCopies[] = {{"br", ".br"},
                                                                                {"gzip", ".gz"}};
    std::optional<File> file;
    for (const auto& [coding, suffix] : kCopies) {
        // The order of kCopies decides when both codings are taken. A copy that is missing or
        // cannot be opened leaves `file` empty, so the next coding is tried and then the original.
        if (!file && takes(acceptEncoding, coding)) {
            if (const auto copy = inside(wanted.string() + std::string(suffix))) {
                file = describe(*copy);
                if (file) {
                    file->encoding = coding;
                }
            }
        }
    }
    if (!file) {
        file = describe(*real);
    }
    if (file) {
        // The type comes from the original, since a copy's own extension (".br") would give the
        // fallback type. The caching rule looks at the name asked for, before links are resolved,
        // because that is the name a browser caches under.
        file->type = contentType(*real);
        file->cacheControl = cacheControl(wanted.filename().string());
    }
    return file;
}

std::optional<StaticFiles::File> StaticFiles::describe(const std::filesystem::path& path) const {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat about {};
    // Asking the open descriptor rather than the path ties size, time and inode to the very file
    // that readAll() reads.
    if (fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    const std::int64_t nanoseconds =
        static_cast<std::int64_t>(about.st_mtim.tv_sec) * 1'000'000'000 + about.st_mtim.tv_nsec;
    File file;
    file.path = path;
    file.size = static_cast<std::uint64_t>(about.st_size);
    file.modified = static_cast<std::int64_t>(about.st_mtim.tv_sec);
    // Time and size are both in the tag, so a change in either gives a new one. A compressed copy
    // is described from its own path and so gets a tag from its own time and size.
    file.etag = "\"" + hex(static_cast<std::uint64_t>(nanoseconds)) + "-" + hex(file.size) + "\"";
    const Kept seen{file.size, nanoseconds, static_cast<std::uint64_t>(about.st_ino), nullptr};
    {
        std::lock_guard lock(mutex_);
        const auto found = kept_.find(path);
        // Size, time and inode must all match; the inode catches a file swapped for another with
        // the same size and time. On a mismatch the bytes are read again and the entry is replaced
        // below.
        if (found != kept_.end() && found->second.size == seen.size &&
            found->second.modifiedNanoseconds == seen.modifiedNanoseconds &&
            found->second.inode == seen.inode) {
            file.bytes = found->second.bytes;
            ::close(fd);
            return file;
        }
    }
    if (file.size <= kLargestKept) {
        // Reading happens without the lock, so a slow disk does not hold up requests for kept
        // files. A failed read leaves `bytes` null, and the file is then returned without being
        // kept.
        if (auto bytes = readAll(fd, file.size)) {
            file.bytes = std::make_shared<const std::string>(std::move(*bytes));
        }
    }
    ::close(fd);
    if (!file.bytes) {
        return file;  // too large to keep: sent from disk
    }
    std::lock_guard lock(mutex_);
    auto& entry = kept_[path];
    // The old entry's bytes leave the total before the new ones are counted. This also covers two
    // threads that read the same file at once: the second replaces the first's entry and the size
    // is counted once. A fresh entry has null bytes and subtracts nothing.
    keptBytes_ -= entry.bytes ? entry.size : 0;
    if (keptBytes_ + file.size > memoryBudget_) {
        // A file that is no longer there, or has changed, is what goes first.
        std::erase_if(kept_, [&](const auto& item) {
            std::error_code error;
            // The current path is spared because `entry` refers to its node and its size has
            // already been subtracted; removing it here would subtract that size twice.
            const bool stale = item.first != path &&
                               (!std::filesystem::exists(item.first, error) ||
                                std::filesystem::file_size(item.first, error) != item.second.size);
            if (stale && item.second.bytes) {
                keptBytes_ -= item.second.size;
            }
            return stale;
        });
    }
    if (keptBytes_ + file.size > memoryBudget_) {
        // The entry must go too: its size is no longer in keptBytes_, so leaving it would make a
        // later replacement subtract it again.
        kept_.erase(path);
        return file;  // the budget is spent: this one is sent, not kept
    }
    kept_[path] = Kept{seen.size, seen.modifiedNanoseconds, seen.inode, file.bytes};
    keptBytes_ += file.size;
    return file;
}

std::string_view StaticFiles::cacheControl(std::string_view fileName) {
    const std::size_t extension = fileName.rfind('.');
    constexpr std::size_t kHashDigits = 16;
    // In "columnhop.3f9a0c1d2e4b5a67.wasm" the last dot is at 26, so index 9 must be a dot and 10
    // to 25 the digits. Requiring more than 17 keeps the unsigned subtraction from wrapping and
    // leaves at least one character before the hash.
    const bool hashed =
        extension != std::string_view::npos && extension > kHashDigits + 1 &&
        fileName[extension - kHashDigits - 1] == '.' &&
        std::all_of(fileName.begin() + static_cast<std::ptrdiff_t>(extension - kHashDigits),
                    fileName.begin() + static_cast<std::ptrdiff_t>(extension),
                    [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    return hashed ? "public, max-age=31536000, immutable" : "no-cache";
}

std::string_view StaticFiles::contentType(const std::filesystem::path& file) {
    // The array size must equal the number of entries: a spare slot would hold an empty suffix,
    // which matches a name without an extension and returns an empty type.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".avif", "image/avif"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".ogg", "audio/ogg"},
        {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},
        {".data", "application/octet-stream"},
    }};
    const std::string extension = file.extension().string();
    for (const auto& [suffix, type] : kTypes) {
        // The match is exact in case, so ".PNG" gets the fallback type below.
        if (extension == suffix) {
            return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace ch::server
