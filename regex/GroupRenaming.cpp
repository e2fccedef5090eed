/*
 * Holds the pattern's groups and renames the names PCRE2 refuses. renameRefusedNames fills
 * renamed, replacement looks names up in it, and isTaken checks a candidate against both the
 * written names and the replacements so far; all lookups are linear scans.
 */
#include "GroupRenaming.h"

#include <algorithm>

#include "PatternScanner.h"

namespace {

// The longest group name PCRE2 allows.
constexpr std::size_t kMaxNameLength = 32;

bool isRefusedName(std::u16string_view name) {
    return name.size() > kMaxNameLength || name.find(u'$') != std::u16string_view::npos;
}

}  // namespace

const std::u16string* GroupRenaming::replacement(std::u16string_view name) const {
    for (const auto& [from, to] : renamed) {
        if (from == name) {
            return &to;
        }
    }
    return nullptr;
}

bool GroupRenaming::isTaken(std::u16string_view name) const {
    return std::find(names.begin(), names.end(), name) != names.end() ||
           std::any_of(renamed.begin(), renamed.end(),
                       [name](const auto& r) { return r.second == name; });
}

bool GroupRenaming::renameRefusedNames() {
    // next is shared by all names, so replacements run "_0", "_1" and so on: if a group is already
    // named "_0", the first refused name gets "_1".
    std::size_t next = 0;
    for (const std::u16string& name : names) {
        // A refused name written twice gets only one replacement.
        if (!isRefusedName(name) || replacement(name) != nullptr) {
            continue;
        }
        std::u16string to;
        do {
            to = u"_" + decimal(next++);
        } while (isTaken(to));
        renamed.emplace_back(name, std::move(to));
    }
    return !renamed.empty();
}
