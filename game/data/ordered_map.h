/*
 * Pairs a vector, which holds the entries in order, with a hash map from each key to its position
 * there. Both must change together: _index maps _entries[i].first to i for every entry. Pointers
 * and iterators point into the vector, so adding or erasing may invalidate them.
 */
#pragma once
// A dictionary that enumerates its entries in insertion order (a replaced value keeps its place).
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tf {

template <class Key, class Value>
class OrderedMap {
public:
    using Entry = std::pair<Key, Value>;

    size_t Size() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    bool Contains(const Key& key) const { return _index.count(key) != 0; }

    Value* Find(const Key& key) {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }
    const Value* Find(const Key& key) const {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }

    // Adds or replaces; returns the stored value.
    Value& Set(const Key& key, Value value) {
        if (Value* v = Find(key)) {
            *v = std::move(value);
            return *v;
        }
        // The size before the append is the position the new entry is about to take.
        _index.emplace(key, _entries.size());
        _entries.emplace_back(key, std::move(value));
        return _entries.back().second;
    }

    bool Erase(const Key& key) {
        auto it = _index.find(key);
        if (it == _index.end()) return false;
        size_t at = it->second;
        _index.erase(it);
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(at));
        // Entries behind the gap moved down by one: erasing B from A, B, C leaves C at 1, not 2.
        // This makes Erase linear.
        for (size_t i = at; i < _entries.size(); ++i) _index[_entries[i].first] = i;
        return true;
    }

    void Clear() {
        _entries.clear();
        _index.clear();
    }

    // Values may be changed while iterating, but changing a key would leave _index wrong.
    auto begin() { return _entries.begin(); }
    auto end() { return _entries.end(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
    std::unordered_map<Key, size_t> _index;
};

}  // namespace tf
