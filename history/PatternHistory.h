#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "Text.h"

// One pattern of the history with the options it ran with.
struct HistoryEntry {
    Text pattern;               // as the pattern editor's text reads: line breaks as CR LF
    bool caseSensitive = true;  // 区分大小写
    bool replaceQuotes = true;  // 替换引号
    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// The patterns the user ran, kept in the settings file in a section of their own ("匹配历史"):
// newest first, each pattern once, at most kMaxEntries. Each entry is one line whose value is the
// two options as digits, a colon and the pattern with backslash, CR, LF and tab escaped as \\, \r,
// \n and \t, so that a pattern of several lines is one line of the file. Values are read whole,
// whatever their length. The file is read anew by every call and written by the rules of
// writeProfileSection, which keeps every other section byte for byte. Any thread, but not on the
// same file at the same time.
class PatternHistory {
public:
    static constexpr std::size_t kMaxEntries = 100;
    // Longer patterns (in code-page bytes) are not kept.
    static constexpr std::size_t kMaxPatternBytes = 64 * 1024;

    explicit PatternHistory(std::filesystem::path file) : file_(std::move(file)) {}

    // The entries stored in the file, newest first. A damaged entry (an unknown escape, a value
    // that does not start with the options, an empty or too long pattern, a pattern met before) is
    // skipped; at most kMaxEntries. Empty when the file or the section is missing or unreadable.
    std::vector<HistoryEntry> entries() const;

    // Puts entry first, dropping an older entry of the same pattern, keeps the first kMaxEntries
    // and writes the section (nothing when entry is first already), creating the file's folder when
    // it is missing (the user's configuration folder on first use). False, writing nothing, when
    // the pattern is empty or longer than kMaxPatternBytes; false when the write failed.
    bool add(const HistoryEntry& entry) const;

    // Drops the entry of pattern and writes the section. False when there is none or the write
    // failed.
    bool remove(const Text& pattern) const;

    // The value of entry's line, and the entry a value stands for (nullopt when it is damaged).
    static Text encode(const HistoryEntry& entry);
    static std::optional<HistoryEntry> decode(const Text& value);

private:
    bool write(const std::vector<HistoryEntry>& entries) const;

    std::filesystem::path file_;
};
