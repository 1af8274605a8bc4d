#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>

struct USpoofChecker;

namespace ch::server {

/// A user name as the leaderboard keeps and compares it.
struct CheckedName {
    /// The name in Unicode's compatibility form (NFKC), as it is stored and shown.
    std::string name;
    /// What tells it apart from every other name: its UTS #39 confusable skeleton after case
    /// folding, so "alice", "Alice" and "аlice" (a Cyrillic а) share one, and at most one
    /// install may hold a name of that skeleton.
    std::string skeleton;
};

/// The rules of a user name on the server, on top of the plain ones the game shares
/// (protocol::isPlainUserName), with ICU's normaliser and spoof checker. A name is refused when
/// it holds a character that shows nothing or nothing agreed on (format characters such as
/// bidirectional controls and zero-width characters, private use, unassigned code points, line
/// and paragraph separators, the Hangul fillers), when it begins or ends with a blank (white
/// space or an invisible character, after normalisation: "alice" + U+00A0 ends in a space), when
/// it shows nothing but blanks, or when its normal form is over the length limit. Safe to use
/// from any thread.
class NameRules {
  public:
    /// Opens ICU's normaliser and spoof checker; throws std::runtime_error when ICU's data is
    /// missing.
    NameRules();
    ~NameRules();
    NameRules(const NameRules&) = delete;
    NameRules& operator=(const NameRules&) = delete;

    /// The name as kept and compared, or the short reason it is refused (for a 400 reply).
    std::variant<CheckedName, std::string_view> check(std::string_view posted) const;

    /// The skeleton of any name, one kept before these rules too; "" when ICU cannot make one.

    std::string skeletonOf(std::string_view name) const;

  private:
    struct CloseChecker {
        void operator()(USpoofChecker* checker) const;
    };
    std::unique_ptr<USpoofChecker, CloseChecker> checker_;
};

}  // namespace ch::server
