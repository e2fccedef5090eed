#include "ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <new>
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

// Walks the lines of content one by one, so that a file of millions of lines takes no memory
// beside its own.
class LineReader {
public:
    explicit LineReader(std::string_view content) : content_(content) {}
    bool next(Line& line) {
        if (at_ >= content_.size()) {
            return false;
        }
        const std::size_t lf = content_.find('\n', at_);
        const std::size_t stop = lf == std::string_view::npos ? content_.size() : lf;
        line = {content_.substr(at_, stop - at_), at_,
                lf == std::string_view::npos ? content_.size() : lf + 1};
        at_ = line.end;
        return true;
    }
    // Passes over empty lines at once: a file of nothing but line breaks is read at memory speed.
    void skipEmptyLines() {
        while (at_ < content_.size() &&
               (content_[at_] == '\n' || (content_[at_] == '\r' && at_ + 1 < content_.size() &&
                                          content_[at_ + 1] == '\n'))) {
            ++at_;
        }
    }

private:
    std::string_view content_;
    std::size_t at_ = 0;
};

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
    std::optional<Line> keyLine;  // the key's line
    std::size_t insertAt = 0;     // offset after the section's last non-blank line
    std::string_view value;
};

bool isBlankLine(std::string_view line) {
    return line.empty() || (line.size() == 1 && line[0] == '\r') || trimmed(line).empty();
}

Place locate(std::string_view content, std::string_view section, std::string_view key) {
    Place place;
    bool inSection = false;
    LineReader reader(content);
    for (Line line; (reader.skipEmptyLines(), reader.next(line));) {
        if (isBlankLine(line.text)) {
            continue;
        }
        if (const auto name = sectionName(line.text)) {
            if (inSection) {
                break;  // only the first matching section counts
            }
            inSection = sameName(*name, section);
            if (inSection) {
                place.sectionFound = true;
                place.insertAt = line.end;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        place.insertAt = line.end;
        if (const auto entry = keyLine(line.text); entry && sameName(entry->name, key)) {
            place.keyLine = line;
            place.value = entry->value;
            return place;
        }
    }
    return place;
}

// The lines of a section: from the line after its "[name]" line to the end of its last non-blank
// line (blank lines before the next section stay outside), and its key lines in file order.
struct SectionBody {
    bool found = false;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<Entry> entries;
};

SectionBody locateSection(std::string_view content, std::string_view section) {
    SectionBody body;
    LineReader reader(content);
    for (Line line; (reader.skipEmptyLines(), reader.next(line));) {
        if (isBlankLine(line.text)) {
            continue;
        }
        if (const auto name = sectionName(line.text)) {
            if (body.found) {
                break;  // only the first matching section counts
            }
            if (sameName(*name, section)) {
                body.found = true;
                body.begin = body.end = line.end;
            }
            continue;
        }
        if (!body.found) {
            continue;
        }
        body.end = line.end;
        if (const auto entry = keyLine(line.text)) {
            body.entries.push_back(*entry);
        }
    }
    return body;
}

// The whole file; nothing when it is not a regular file or cannot be read. Never blocks on a
// named pipe or a device: the file is opened without waiting and only a regular file is read.
std::optional<std::string> readFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> content;
    if (struct stat info{}; ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        content.emplace();
        try {
            // One byte more than the size, so that the read that finds the end needs no growth.
            content->resize(static_cast<std::size_t>(info.st_size) + 1);
            std::size_t used = 0;
            for (;;) {
                if (used == content->size()) {
                    content->resize(used + used / 2 + 65536);  // the file grew meanwhile
                }
                const ssize_t n = ::read(fd, content->data() + used, content->size() - used);
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n < 0) {
                    content.reset();
                    break;
                }
                if (n == 0) {
                    content->resize(used);
                    break;
                }
                used += static_cast<std::size_t>(n);
            }
        } catch (const std::bad_alloc&) {
            content.reset();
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

// The file's content in pieces, written one after the other, so that a large file is never
// copied whole for one changed line.
using Pieces = std::vector<std::string_view>;

bool writePieces(int fd, const Pieces& pieces) {
    for (const std::string_view piece : pieces) {
        if (!writeAll(fd, piece)) {
            return false;
        }
    }
    return true;
}

// Creates a file beside file that no one else uses, with the permissions a new file gets (the
// process's umask applies). -1, with errno set, when the directory cannot take it.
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

// Overwrites the existing regular file in place: for a folder that cannot take a temporary file
// when the file itself may be written.
bool overwriteInPlace(const std::filesystem::path& file, const Pieces& pieces) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    std::size_t size = 0;
    for (const std::string_view piece : pieces) {
        size += piece.size();
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && writePieces(fd, pieces) &&
              ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

// Writes the pieces to a new file beside file, flushes it to the disk and renames it over file: a
// reader sees either the old file or the whole new one. When the folder cannot take the new file
// but file exists and may be written, file is overwritten in place instead.
bool replaceFile(const std::filesystem::path& file, const Pieces& pieces, bool exists) {
    std::string temporary;
    const int fd = createTemporary(file, temporary);
    if (fd < 0) {
        const bool folderRefused = errno == EACCES || errno == EPERM || errno == EROFS;
        return exists && folderRefused && overwriteInPlace(file, pieces);
    }
    bool ok = true;
    if (struct stat old{}; ::stat(file.c_str(), &old) == 0) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && writePieces(fd, pieces) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
    }
    return ok;
}

// The file a path stands for: a symbolic link is followed to its target (which need not exist).
std::filesystem::path linkTarget(std::filesystem::path file) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return file;
        }
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1,
                           '\0');
        const ssize_t n = ::readlink(file.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            return file;
        }
        target.resize(static_cast<std::size_t>(n));
        file = file.parent_path() / target;  // an absolute target replaces the whole path
    }
    return file;
}

// A file that no one may write (no write permission bit at all) is read-only, as for the
// platform's profile functions, even for root; so is one the process may not write.
bool isReadOnly(const std::filesystem::path& file, const struct stat& info) {
    return (info.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0;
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
    const Place place = locate(*content, section.view(), key.view());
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

namespace {

// The line "key=value", quoted so that the value reads back unchanged.
std::string keyValueLine(std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + value.size() + 3);
    line += key;
    line += '=';
    if (trimmed(value) != value || enclosedInQuotes(value)) {
        line += '"';
        line += value;
        line += '"';
    } else {
        line += value;
    }
    return line;
}

// Follows a link, leaves a read-only file or anything but a regular file alone, reads the old
// content and writes what edit makes of it through replaceFile. edit gets the old content (empty
// for a new file) and the line break to use for new lines, and returns the new file's pieces,
// which may point into the content.
bool editFile(const std::filesystem::path& path,
              const std::function<Pieces(const std::string&, std::string_view)>& edit) {
    const std::filesystem::path file = linkTarget(path);
    std::string content;
    struct stat info {};
    const bool exists = ::stat(file.c_str(), &info) == 0;
    if (exists) {
        if (!S_ISREG(info.st_mode) || isReadOnly(file, info)) {
            return false;
        }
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
    return replaceFile(file, edit(content, breakStyle), exists);
}

}  // namespace

bool writeProfileText(const std::filesystem::path& path, const Text& section, const Text& key,
                      const Text& value) {
    if (path.empty() || section.empty() || key.empty() || holdsLineBreak(section.view()) ||
        holdsLineBreak(key.view()) || holdsLineBreak(value.view())) {
        return false;
    }
    const std::string line = keyValueLine(key.view(), value.view());
    std::string insert;
    return editFile(path, [&](const std::string& content, std::string_view breakStyle) {
        const std::string_view all = content;
        const Place place = locate(all, section.view(), key.view());
        if (place.keyLine) {
            const Line& old = *place.keyLine;
            // Keep the old line's own break (or none, at the end of a file without a final break).
            const std::size_t breakAt = old.begin + old.text.size();
            const std::size_t textEnd =
                breakAt > old.begin && content[breakAt - 1] == '\r' ? breakAt - 1 : breakAt;
            return Pieces{all.substr(0, old.begin), line, all.substr(textEnd)};
        }
        const std::size_t at = place.sectionFound ? place.insertAt : content.size();
        if (at > 0 && content[at - 1] != '\n') {
            insert += breakStyle;
        }
        if (!place.sectionFound) {
            insert += "[" + section.bytes() + "]";
            insert += breakStyle;
        }
        insert += line;
        insert += breakStyle;
        return Pieces{all.substr(0, at), insert, all.substr(at)};
    });
}

std::optional<std::vector<ProfileEntry>> readProfileSection(const std::filesystem::path& file,
                                                            const Text& section) {
    std::vector<ProfileEntry> entries;
    if (file.empty() || section.empty()) {
        return entries;
    }
    const std::optional<std::string> content = readFile(file);
    if (!content) {
        return entries;
    }
    const SectionBody body = locateSection(*content, section.view());
    try {
        for (const auto& [name, value] : body.entries) {
            entries.push_back(
                {Text(name),
                 Text(enclosedInQuotes(value) ? value.substr(1, value.size() - 2) : value)});
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return entries;
}

bool writeProfileSection(const std::filesystem::path& path, const Text& section,
                         const std::vector<ProfileEntry>& entries) {
    if (path.empty() || section.empty() || holdsLineBreak(section.view())) {
        return false;
    }
    for (const ProfileEntry& entry : entries) {
        if (entry.key.empty() || holdsLineBreak(entry.key.view()) ||
            holdsLineBreak(entry.value.view()) ||
            entry.key.view().find('=') != std::string_view::npos) {
            return false;
        }
    }
    std::string lines;
    return editFile(path, [&](const std::string& content, std::string_view breakStyle) {
        const std::string_view all = content;
        const SectionBody body = locateSection(all, section.view());
        const std::size_t at = body.found ? body.begin : content.size();
        if (at > 0 && content[at - 1] != '\n') {
            lines += breakStyle;
        }
        if (!body.found) {
            lines += "[" + section.bytes() + "]";
            lines += breakStyle;
        }
        for (const ProfileEntry& entry : entries) {
            lines += keyValueLine(entry.key.view(), entry.value.view());
            lines += breakStyle;
        }
        return Pieces{all.substr(0, at), lines, all.substr(body.found ? body.end : at)};
    });
}
