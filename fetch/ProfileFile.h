#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "Text.h"

// One key of an INI file in code page 936, read and written the way profile files usually are:
// "[section]" lines, "name=value" lines, lines starting with ';' or '#' are comments, spaces and
// tabs around names and values are ignored, one pair of enclosing quotes ('...' or "...") around a
// value is removed, section and key names compare without regard to the case of A-Z. The first
// matching section and key count. Both functions may be called from any thread, but not on the same
// file at the same time.

// The value of key in section; empty when the file, the section or the key is missing or the file
// cannot be read, when the path is not a regular file (a named pipe, a device: never waited for),
// and when any argument is empty. A longer value comes back cut to its first
// kMaxProfileValue bytes (one byte fewer when the cut would split a double-byte character).
Text readProfileText(const std::filesystem::path& file, const Text& section, const Text& key);

constexpr int kMaxProfileValue = 10239;

// Sets key in section to value, creating the file and the section as needed; an empty value still
// writes "key=". Every other line of the file is kept byte for byte. A value with surrounding
// spaces, or one that is itself enclosed in quotes, is written in quotes so that it reads back
// unchanged. A symbolic link is followed and its target written. The new content goes to a
// temporary file beside the file, which then replaces it, so that a failure (a full disk) leaves
// the old file as it was; when the folder cannot take that temporary file but the file exists and
// may be written, the file is overwritten in place. A read-only file (no write permission bit, or
// one the process may not write) and anything but a regular file are left as they are. Takes memory
// for the file's content and little more.
// False when the file could not be written, and when section or key is empty or any argument holds
// a line break.
bool writeProfileText(const std::filesystem::path& file, const Text& section, const Text& key,
                      const Text& value);

// One "key=value" line of a section, as read (value without its enclosing quotes) or to write.
struct ProfileEntry {
    Text key;
    Text value;
    friend bool operator==(const ProfileEntry&, const ProfileEntry&) = default;
};

// Every key line of section, in file order, by the rules above but with values of any length
// (nothing is cut). Empty when the file or the section is missing, the file cannot be read or is
// not a regular file, and when an argument is empty; nullopt only when memory ran out.
std::optional<std::vector<ProfileEntry>> readProfileSection(const std::filesystem::path& file,
                                                            const Text& section);

// Replaces the lines of section (its first occurrence: from its "[name]" line, which stays as it
// is, to its last non-blank line) with one line per entry in order, adding the section at the end
// of the file when it is missing; an empty list leaves the section with no lines. Every line
// outside the section is kept byte for byte, and the file is written by the same rules as
// writeProfileText (links, read-only files, temporary file then rename). False when the file
// could not be written, when section is empty, and when a key is empty or holds '=', or any
// argument holds a line break.
bool writeProfileSection(const std::filesystem::path& file, const Text& section,
                         const std::vector<ProfileEntry>& entries);
