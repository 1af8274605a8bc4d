#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ch {

/// The persistent key-value store of integers, floats and strings. A key never written reads as
/// 0, 0 or "". Every write is seen by every later read and survives the end of the game.
class Store {
  public:
    virtual ~Store() = default;
    virtual std::int32_t getInt(std::string_view key) const = 0;
    virtual float getFloat(std::string_view key) const = 0;
    virtual std::string getString(std::string_view key) const = 0;
    virtual void setInt(std::string_view key, std::int32_t value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;

    /// Every stored key with its value, sorted by key (for snapshots and tools, not the game).
    using Value = std::variant<std::int32_t, float, std::string>;
    struct Entry {
        std::string key;
        Value value;
    };
    virtual std::vector<Entry> entries() const = 0;
};

}  // namespace ch
