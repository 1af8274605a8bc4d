#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ch::server {

/// The files of one folder for GET and HEAD (the browser build of the game): a request target
/// names a regular file inside the folder, or a folder inside it whose index.html is served.
/// Nothing outside the folder is reached, whatever the target spells ("..", escapes, links out
/// of it), no folder is listed and no hidden file (a name starting with ".") is served. A file
/// with a gzip copy beside it ("game.wasm.gz" next to "game.wasm", as the web build writes them)
/// is sent as that copy to a client that takes gzip, so the page's first load stays small.
class StaticFiles {
  public:
    struct File {
        std::filesystem::path path;
        std::string_view type;  ///< the Content-Type to send (the original file's)
        bool gzip = false;      ///< `path` is the gzip copy: send "Content-Encoding: gzip"
    };

    /// `root` must be an existing folder; see isUsableRoot().
    explicit StaticFiles(const std::filesystem::path& root);

    /// The file a request target asks for; nothing for a target that is not one. With
    /// `takesGzip`, the file's gzip copy where it has one.
    std::optional<File> find(std::string_view target, bool takesGzip = false) const;

    /// Whether an Accept-Encoding header's value takes gzip (named, or "*", without "q=0").
    static bool takesGzip(std::string_view acceptEncoding);

    /// The Content-Type of a file name's extension ("application/wasm" for ".wasm").
    static std::string_view contentType(const std::filesystem::path& file);

    /// Whether `root` names a folder that can be served.
    static bool isUsableRoot(const std::filesystem::path& root);

  private:
    std::filesystem::path root_;
};

}  // namespace ch::server
