#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ch::server {

/// The files of one folder for GET and HEAD (the browser build of the game): a request target
/// names a regular file inside the folder, or a folder inside it whose index.html is served.
/// Nothing outside the folder is reached, whatever the target spells ("..", escapes, links out
/// of it), no folder is listed and no hidden file (a name starting with ".") is served, not even
/// through a link that leads to one. A file with a compressed copy beside it ("game.wasm.br",
/// "game.wasm.gz", as the web build writes them) is sent as that copy to a client that takes
/// its coding, brotli before gzip, so the page's first load stays small.
///
/// The files are read once and kept in memory while they fit the budget (the page is a few
/// megabytes), so a reply holds no file open and a slow reader costs no descriptor; a file that
/// changes on disk is read again. A larger file is read from disk as it is sent.
class StaticFiles {
  public:
    /// Bytes of files kept in memory in all, and the largest one file kept.
    static constexpr std::size_t kMemoryBudget = 64 * 1024 * 1024;
    static constexpr std::size_t kLargestKept = 16 * 1024 * 1024;

    /// One representation of a file, as it is sent.
    struct File {
        std::filesystem::path path;     ///< what is sent: the file or its compressed copy
        std::string_view type;          ///< the Content-Type to send (the original file's)
        std::string_view encoding;      ///< "br", "gzip" or "" for the file as it is
        std::string_view cacheControl;  ///< the Cache-Control to send
        std::uint64_t size = 0;         ///< bytes of `path`
        std::string etag;               ///< a strong validator of these bytes, quoted
        std::int64_t modified = 0;      ///< last change, seconds since 1970 (UTC)
        /// The bytes, when kept in memory; otherwise they are read from `path`.
        std::shared_ptr<const std::string> bytes;
    };

    /// `root` must be an existing folder; see isUsableRoot().
    explicit StaticFiles(const std::filesystem::path& root,
                         std::size_t memoryBudget = kMemoryBudget);

    /// The file a request target asks for, in the coding `acceptEncoding` (the header's value)
    /// takes best; nothing for a target that is not one. Safe to call from any thread.
    std::optional<File> find(std::string_view target, std::string_view acceptEncoding = {}) const;

    /// Whether an Accept-Encoding header's value takes `coding` ("gzip", "br"): named, or "*",
    /// without "q=0".
    static bool takes(std::string_view acceptEncoding, std::string_view coding);

    /// The Content-Type of a file name's extension ("application/wasm" for ".wasm").
    static std::string_view contentType(const std::filesystem::path& file);

    /// The Cache-Control of a file: for ever for a name that carries a hash of its content (a
    /// dot-separated piece of exactly 16 lower-case hex digits right before the extension, as in
    /// "columnhop.3f9a0c1d2e4b5a67.wasm"), which never changes under that name; otherwise asked
    /// again every time ("index.html", "sw.js", "manifest.webmanifest"), which the validators
    /// answer with 304 while the file is the same.
    static std::string_view cacheControl(std::string_view fileName);

    /// Whether `root` names a folder that can be served.
    static bool isUsableRoot(const std::filesystem::path& root);

  private:
    struct Kept {
        std::uint64_t size;
        std::int64_t modifiedNanoseconds;
        std::uint64_t inode;
        std::shared_ptr<const std::string> bytes;
    };

    /// The regular file `wanted` leads to, when it stays inside the root and is not hidden.
    std::optional<std::filesystem::path> inside(const std::filesystem::path& wanted) const;
    /// Describes `path` (the file or its copy) and takes its bytes from memory or reads them.
    std::optional<File> describe(const std::filesystem::path& path) const;

    std::filesystem::path root_;
    std::size_t memoryBudget_;
    mutable std::mutex mutex_;
    mutable std::map<std::filesystem::path, Kept> kept_;
    mutable std::size_t keptBytes_ = 0;
};

}  // namespace ch::server
