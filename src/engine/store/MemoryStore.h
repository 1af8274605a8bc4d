#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Store.h"

namespace ch {

/// A store that lives in memory only: for tests and headless tools that keep nothing on disk.
///
/// A key holds one value of one kind at a time. Reading it as another kind gives that kind's
/// default (0, 0 or ""); writing it as another kind replaces the value and its kind.
class MemoryStore final : public Store {
  public:
    std::int32_t getInt(std::string_view key) const override;
    float getFloat(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    void setInt(std::string_view key, std::int32_t value) override { put(key, value); }
    void setFloat(std::string_view key, float value) override { put(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        put(key, std::string(value));
    }
    std::vector<Entry> entries() const override;

    /// Stores value under key unless the key already holds exactly that value (same kind and,
    /// for floats, the same bits). Returns whether anything changed.
    bool put(std::string_view key, Value value);

    /// The value stored under key, or nullptr when the key was never written. The pointer lives
    /// until the next put.
    const Value* find(std::string_view key) const;

    /// Every stored key, sorted.
    std::vector<std::string> keys() const;

  private:
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace ch
