/*
 * Holds typed values in a sorted map, with find as the lookup behind the typed getters and put as
 * the one place that changes the map. Getters turn a missing key or another kind into a default,
 * while put reports whether it changed anything, which SqliteStore uses to decide what needs
 * saving.
 */
#include "engine/store/MemoryStore.h"

#include <bit>
#include <cstdint>

namespace ch {
namespace {

// Floats compare by their bits, so that writing -0 over 0 or a NaN over the same NaN behaves
// like any other value: stored when different, skipped when identical.
bool sameValue(const Store::Value& a, const Store::Value& b) {
    // Integer 1 and float 1.0 differ here; past this check, std::get on b cannot throw.
    if (a.index() != b.index()) {
        return false;
    }
    if (const float* f = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

template <class T>
T valueOr(const Store::Value* value, T fallback) {
    if (value != nullptr) {
        if (const T* held = std::get_if<T>(value)) {
            return *held;
        }
    }
    return fallback;
}

}  // namespace

std::int32_t MemoryStore::getInt(std::string_view key) const {
    return valueOr<std::int32_t>(find(key), 0);
}

float MemoryStore::getFloat(std::string_view key) const {
    return valueOr(find(key), 0.0f);
}

std::string MemoryStore::getString(std::string_view key) const {
    return valueOr(find(key), std::string());
}

// Copies in key order, so later puts do not affect the result.
std::vector<Store::Entry> MemoryStore::entries() const {
    std::vector<Entry> result;
    result.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        result.push_back({key, value});
    }
    return result;
}

bool MemoryStore::put(std::string_view key, Value value) {
    // The map's transparent comparison looks up the view directly; a std::string is built only for
    // a new key.
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
        return true;
    }
    if (sameValue(it->second, value)) {
        return false;
    }
    it->second = std::move(value);
    return true;
}

const Store::Value* MemoryStore::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::vector<std::string> MemoryStore::keys() const {
    std::vector<std::string> result;
    result.reserve(values_.size());
    for (const auto& entry : values_) {
        result.push_back(entry.first);
    }
    return result;
}

}  // namespace ch
