/*
 * Keeps pattern history entries in one section of a profile file, one line per entry, with the two
 * options as digits, a colon and the escaped pattern. entries() reads and decodes the section on
 * every call, keeping the first occurrence of each pattern and skipping damaged lines. add and
 * remove build the list through entries(), edit it in memory and rewrite the whole section through
 * write, which keys the lines "1", "2" and so on in list order. encode and decode both copy a
 * double-byte character whole, so a trail byte equal to a backslash is never read as an escape.
 */
#include "PatternHistory.h"

#include <algorithm>
#include <string>

#include "CodePage.h"
#include "ProfileFile.h"

namespace {

const Text& section() {
    // The section name is built on the first call and then reused.
    static const Text name = utf8ToText("匹配历史");
    return name;
}

// A byte of 0x81 or more leads a double-byte character whose trail byte may be any byte from 0x40,
// '\' (0x5C) included: escapes are read and written by characters, never by bytes.
bool isLeadByte(unsigned char c) {
    // Accepts bytes 0x81 through 0xFE.
    return c >= 0x81 && c != 0xFF;
}

bool keepable(const Text& pattern) {
    return !pattern.empty() && pattern.size() <= PatternHistory::kMaxPatternBytes;
}

}  // namespace

// For caseSensitive true, replaceQuotes false and the pattern "a", tab, "b", the value is
// "10:a\tb" with a literal backslash and t. The extra 8 bytes reserved cover the three prefix
// bytes and a few escapes.
Text PatternHistory::encode(const HistoryEntry& entry) {
    std::string value;
    value.reserve(entry.pattern.size() + 8);
    value += entry.caseSensitive ? '1' : '0';
    value += entry.replaceQuotes ? '1' : '0';
    value += ':';
    const std::string_view p = entry.pattern.view();
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        // A lead byte that is the pattern's last byte falls through to the switch and is copied
        // alone.
        if (isLeadByte(c) && i + 1 < p.size()) {
            value += p[i];
            value += p[++i];
            continue;
        }
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\r':
                value += "\\r";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            default:
                value += p[i];
        }
    }
    return Text(std::move(value));
}

std::optional<HistoryEntry> PatternHistory::decode(const Text& value) {
    const std::string_view v = value.view();
    const auto flag = [](char c) { return c == '0' || c == '1'; };
    // "11:" passes this prefix check, but its empty pattern is rejected later by keepable.
    if (v.size() < 3 || !flag(v[0]) || !flag(v[1]) || v[2] != ':') {
        return std::nullopt;
    }
    std::string pattern;
    pattern.reserve(v.size() - 3);
    for (std::size_t i = 3; i < v.size(); ++i) {
        const auto c = static_cast<unsigned char>(v[i]);
        if (isLeadByte(c)) {
            // A lead byte as the last byte rejects the whole value.
            if (i + 1 == v.size()) {
                return std::nullopt;  // a character cut in half
            }
            pattern += v[i];
            pattern += v[++i];
            continue;
        }
        if (c != '\\') {
            pattern += v[i];
            continue;
        }
        // A backslash at the end of the value has nothing to escape and rejects the value.
        if (++i == v.size()) {
            return std::nullopt;
        }
        switch (v[i]) {
            case '\\':
                pattern += '\\';
                break;
            case 'r':
                pattern += '\r';
                break;
            case 'n':
                pattern += '\n';
                break;
            case 't':
                pattern += '\t';
                break;
            default:
                return std::nullopt;
        }
    }
    HistoryEntry entry{Text(std::move(pattern)), v[0] == '1', v[1] == '1'};
    if (!keepable(entry.pattern)) {
        return std::nullopt;
    }
    return entry;
}

// Missing lines give an empty list. Because the file is newest first, keeping only the first line
// of each pattern keeps its newest options.
std::vector<HistoryEntry> PatternHistory::entries() const {
    std::vector<HistoryEntry> entries;
    const auto lines = readProfileSection(file_, section());
    if (!lines) {
        return entries;
    }
    for (const ProfileEntry& line : *lines) {
        // The cap counts kept entries, so damaged or repeated lines do not use up any of the 100
        // places.
        if (entries.size() == kMaxEntries) {
            break;
        }
        std::optional<HistoryEntry> entry = decode(line.value);
        if (entry && std::none_of(entries.begin(), entries.end(), [&](const HistoryEntry& e) {
                return e.pattern == entry->pattern;
            })) {
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

bool PatternHistory::add(const HistoryEntry& entry) const {
    if (!keepable(entry.pattern)) {
        return false;
    }
    std::vector<HistoryEntry> entries = this->entries();
    // The check compares the pattern and both options. The same pattern with other options is not
    // equal here, so it is moved first with the new options and the section is rewritten.
    if (!entries.empty() && entries.front() == entry) {
        return true;  // already first: the file stays as it is
    }
    std::erase_if(entries, [&](const HistoryEntry& e) { return e.pattern == entry.pattern; });
    entries.insert(entries.begin(), entry);
    // After the insert there are at most kMaxEntries + 1 entries, and resize drops the oldest.
    if (entries.size() > kMaxEntries) {
        entries.resize(kMaxEntries);
    }
    return write(entries);
}

bool PatternHistory::remove(const Text& pattern) const {
    std::vector<HistoryEntry> entries = this->entries();
    // erase_if returns how many entries it removed; with none removed, nothing is written.
    if (std::erase_if(entries, [&](const HistoryEntry& e) { return e.pattern == pattern; }) == 0) {
        return false;
    }
    return write(entries);
}

bool PatternHistory::write(const std::vector<HistoryEntry>& entries) const {
    std::error_code error;
    // The error from create_directories is not checked; the result is whatever writeProfileSection
    // returns.
    std::filesystem::create_directories(file_.parent_path(), error);
    std::vector<ProfileEntry> lines;
    lines.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        lines.push_back({Text(std::to_string(i + 1)), encode(entries[i])});
    }
    return writeProfileSection(file_, section(), lines);
}
