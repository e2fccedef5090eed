#include "ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool enclosedInQuotes(std::string_view s) {
    return s.size() >= 2 && s.front() == s.back() && (s.front() == '"' || s.front() == '\'');
}

// Compares names folding A-Z onto a-z, but never the trail byte of a double-byte character, which
// may lie in the ASCII letter range.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80) {
            if (x != y || (i + 1 < a.size() && a[i + 1] != b[i + 1])) {
                return false;
            }
            ++i;
            continue;
        }
        const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (fold(x) != fold(y)) {
            return false;
        }
    }
    return true;
}

// One line of the file, without its line break.
struct Line {
    std::string_view text;
    std::size_t begin;  // offset of the line in the file
    std::size_t end;    // offset just after its line break (or the end of the file)
};

std::vector<Line> splitLines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < content.size()) {
        const std::size_t lf = content.find('\n', begin);
        const std::size_t stop = lf == std::string_view::npos ? content.size() : lf;
        const std::size_t end = lf == std::string_view::npos ? content.size() : lf + 1;
        lines.push_back({content.substr(begin, stop - begin), begin, end});
        begin = end;
    }
    return lines;
}

// The section name of a "[name]" line.
std::optional<std::string_view> sectionName(std::string_view line) {
    const std::string_view t = trimmed(line);
    if (t.empty() || t.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = t.find(']');
    return trimmed(t.substr(1, close == std::string_view::npos ? close : close - 1));
}

struct Entry {
    std::string_view name;
    std::string_view value;
};

std::optional<Entry> keyLine(std::string_view line) {
    const std::string_view t = trimmed(line);
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') {
        return std::nullopt;
    }
    const std::size_t equals = t.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return Entry{trimmed(t.substr(0, equals)), trimmed(t.substr(equals + 1))};
}

// Where a key lives in the file, or where it would go.
struct Place {
    bool sectionFound = false;
    std::optional<std::size_t> keyLine;  // index of the key's line
    std::size_t insertAt = 0;            // offset after the section's last non-blank line
    std::string_view value;
};

Place locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Place place;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i].text)) {
            if (inSection) {
                break;  // only the first matching section counts
            }
            inSection = sameName(*name, section);
            if (inSection) {
                place.sectionFound = true;
                place.insertAt = lines[i].end;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (!trimmed(lines[i].text).empty()) {
            place.insertAt = lines[i].end;
        }
        if (const auto entry = keyLine(lines[i].text); entry && sameName(entry->name, key)) {
            place.keyLine = i;
            place.value = entry->value;
            return place;
        }
    }
    return place;
}

// The whole file; nothing when it is not a regular file or cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> content;
    if (struct stat info{}; ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        content.emplace();
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                content.reset();
            }
            if (n <= 0) {
                break;
            }
            content->append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return content;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Creates a file beside file that no one else uses, with the permissions a new file gets (the
// process's umask applies). -1 when the directory cannot take it.
int createTemporary(const std::filesystem::path& file, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = file.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) +
               ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Writes content to a new file beside file, flushes it to the disk and renames it over file: a
// reader sees either the old file or the whole new one.
bool replaceFile(const std::filesystem::path& file, std::string_view content) {
    std::string temporary;
    const int fd = createTemporary(file, temporary);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    if (struct stat old{}; ::stat(file.c_str(), &old) == 0) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && writeAll(fd, content) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
    }
    return ok;
}

bool holdsLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

Text readProfileText(const std::filesystem::path& file, const Text& section, const Text& key) {
    if (file.empty() || section.empty() || key.empty()) {
        return Text();
    }
    const std::optional<std::string> content = readFile(file);
    if (!content) {
        return Text();
    }
    const Place place = locate(splitLines(*content), section.view(), key.view());
    if (!place.keyLine) {
        return Text();
    }
    std::string_view value = place.value;
    if (enclosedInQuotes(value)) {
        value = value.substr(1, value.size() - 2);
    }
    if (value.size() > kMaxProfileValue) {
        std::size_t cut = 0;
        while (cut < kMaxProfileValue) {
            const std::size_t step = static_cast<unsigned char>(value[cut]) >= 0x80 ? 2 : 1;
            if (cut + step > kMaxProfileValue) {
                break;
            }
            cut += step;
        }
        value = value.substr(0, cut);
    }
    return Text(value);
}

bool writeProfileText(const std::filesystem::path& file, const Text& section, const Text& key,
                      const Text& value) {
    if (file.empty() || section.empty() || key.empty() || holdsLineBreak(section.view()) ||
        holdsLineBreak(key.view()) || holdsLineBreak(value.view())) {
        return false;
    }
    std::string content;
    if (struct stat info{}; ::stat(file.c_str(), &info) == 0) {
        std::optional<std::string> old = readFile(file);
        if (!old) {
            return false;  // never replace a file we could not read: its other content would go
        }
        content = std::move(*old);
    }
    const std::string_view breakStyle =
        content.find("\r\n") != std::string::npos || content.find('\n') == std::string::npos
            ? "\r\n"
            : "\n";

    std::string line = key.bytes() + "=";
    const std::string_view v = value.view();
    if (trimmed(v) != v || enclosedInQuotes(v)) {
        line += '"' + value.bytes() + '"';
    } else {
        line += value.bytes();
    }

    const std::vector<Line> lines = splitLines(content);
    const Place place = locate(lines, section.view(), key.view());
    if (place.keyLine) {
        const Line& old = lines[*place.keyLine];
        // Keep the old line's own break (or none, at the end of a file without a final break).
        const std::size_t breakAt = old.begin + old.text.size();
        const std::size_t textEnd =
            breakAt > old.begin && content[breakAt - 1] == '\r' ? breakAt - 1 : breakAt;
        content.replace(old.begin, textEnd - old.begin, line);
    } else {
        std::string insert;
        std::size_t at = place.sectionFound ? place.insertAt : content.size();
        if (at > 0 && content[at - 1] != '\n') {
            insert += breakStyle;
        }
        if (!place.sectionFound) {
            insert += "[" + section.bytes() + "]";
            insert += breakStyle;
        }
        insert += line;
        insert += breakStyle;
        content.insert(at, insert);
    }
    return replaceFile(file, content);
}
