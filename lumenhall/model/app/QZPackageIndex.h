#pragma once

// Where each package name occurs in a list, for lookups by package while
// walking another list: a pass over n records then costs n hash lookups
// instead of n scans of the list. An element without a package name (its
// key is null) is not indexed and matches nothing. The index points into
// the list's own texts: the list must outlive it and stay unchanged while
// it is used. Names are compared exactly, as texts.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/app/QZModelAppCommonInfo.h"

class QZPackageIndex {
public:
    // Which element a package name leads to when it occurs more than once.
    enum class Keep { First, Last };

    QZPackageIndex() = default;
    // `keyOf(element)` gives a pointer to the element's package name, or null.
    template <class List, class KeyOf>
    QZPackageIndex(const List& list, KeyOf keyOf, Keep keep = Keep::First) {
        positions_.reserve(list.size());
        std::size_t at = 0;
        for (const auto& element : list) {
            if (const std::string* key = keyOf(element)) add(*key, at, keep);
            ++at;
        }
    }

    // Indexes one more element, at `at` of the list, under `key` (a text of the list's).
    void add(std::string_view key, std::size_t at, Keep keep = Keep::First) {
        if (keep == Keep::First) positions_.try_emplace(key, at);
        else positions_.insert_or_assign(key, at);
    }

    using Record = std::shared_ptr<QZModelAppCommonInfo>;

    // The records of `list` by their `pkgName`; with `missingAsEmpty` a
    // record without one (or none at all) is found under the empty name.
    static QZPackageIndex ofRecords(const std::vector<Record>& list, Keep keep = Keep::First,
                                    bool missingAsEmpty = false) {
        return missingAsEmpty ? QZPackageIndex(list, pkgNameOrEmpty, keep) : QZPackageIndex(list, pkgNameOf, keep);
    }
    static const std::string* pkgNameOf(const Record& record) {
        return record && record->pkgName ? &*record->pkgName : nullptr;
    }
    static const std::string* pkgNameOrEmpty(const Record& record) {
        static const std::string kNone;
        return record && record->pkgName ? &*record->pkgName : &kNone;
    }

    // What an index of `list` would answer for `pkg`, found by walking the
    // list: cheaper than making the index for a single question.
    template <class List, class KeyOf>
    static std::optional<std::size_t> walk(const List& list, KeyOf keyOf, std::string_view pkg, Keep keep = Keep::First) {
        std::optional<std::size_t> found;
        std::size_t at = 0;
        for (const auto& element : list) {
            if (const std::string* key = keyOf(element); key && *key == pkg) {
                found = at;
                if (keep == Keep::First) break;
            }
            ++at;
        }
        return found;
    }

    // The position in the list of the package's first (or last) element.
    std::optional<std::size_t> find(std::string_view pkg) const {
        const auto it = positions_.find(pkg);
        if (it == positions_.end()) return std::nullopt;
        return it->second;
    }
    bool contains(std::string_view pkg) const { return positions_.count(pkg) > 0; }

private:
    std::unordered_map<std::string_view, std::size_t> positions_;
};
