#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The capture groups of a pattern, which decide how some escapes read, and the names that
// change. Rule: a group name that PCRE2 refuses (longer than 32 units, or with "$"), which
// JavaScript allows, is replaced in the group and in \k<name> by a short one that the pattern does
// not use; no one sees group names, so they may change.
struct GroupRenaming {
    std::size_t captures = 0;
    bool named = false;
    std::vector<std::u16string> names;  // as written
    // Each refused name with the name that stands for it.
    std::vector<std::pair<std::u16string, std::u16string>> renamed;

    // The name that stands for name, or null when it stays.
    const std::u16string* replacement(std::u16string_view name) const;

    // Gives every name that PCRE2 refuses a replacement "_N" that no group uses; true when any
    // name changes.
    bool renameRefusedNames();
    // Whether a group of the pattern has name, or a replacement is name.
    bool isTaken(std::u16string_view name) const;
};
