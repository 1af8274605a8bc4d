#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ch::server {

/// The files of one folder for GET and HEAD (the browser build of the game): a request target
/// names a regular file inside the folder, or a folder inside it whose index.html is served.
/// Nothing outside the folder is reached, whatever the target spells ("..", escapes, links out
/// of it), no folder is listed and no hidden file (a name starting with ".") is served.
class StaticFiles {
  public:
    struct File {
        std::filesystem::path path;
        std::string_view type;  ///< the Content-Type to send
    };

    /// `root` must be an existing folder; see isUsableRoot().
    explicit StaticFiles(const std::filesystem::path& root);

    /// The file a request target asks for; nothing for a target that is not one.
    std::optional<File> find(std::string_view target) const;

    /// The Content-Type of a file name's extension ("application/wasm" for ".wasm").
    static std::string_view contentType(const std::filesystem::path& file);

    /// Whether `root` names a folder that can be served.
    static bool isUsableRoot(const std::filesystem::path& root);

  private:
    std::filesystem::path root_;
};

}  // namespace ch::server
