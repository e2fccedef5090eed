#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Character tests and escape spellings shared by the parts of the pattern translation.
bool isDigit(char16_t c);
bool isHexDigit(char16_t c);
bool isLetter(char16_t c);
// White space that extended mode skips.
bool isPatternSpace(char16_t c);
// "\xHH" for a value below 256.
std::u16string byteEscape(unsigned value);
// "\u{H...}": a code point, in the form the engine's options allow.
std::u16string codePointEscape(char32_t value);
std::u16string decimal(std::size_t n);

// What a "(" opens, as PCRE2 reads the header after it.
struct GroupHeader {
    enum class Kind {
        Capture,  // "(" alone
        Named,    // "(?<name>", "(?'name'", "(?P<name>"
        Group,    // a group that captures nothing: "(?:", lookarounds, "(?x:", "(*atomic:"...
        Options,  // "(?x)": options for the rest of the enclosing group
        Atom,     // no group: a comment, a callout, a recursion, a verb, or an invalid header
    };
    Kind kind;
    std::size_t end;  // the index just after the header
    // For Named: the name's place in the source.
    std::size_t nameStart = 0;
    std::size_t nameEnd = 0;
    // For Group and Options: whether extended mode holds after the header.
    bool extended = false;
};

// Reads the syntax of a pattern as PCRE2 reads it with the options the engine uses; writes
// nothing. Indices past the end read as U+0000. The source must outlive the scanner.
class PatternScanner {
public:
    explicit PatternScanner(std::u16string_view source) : s_(source) {}

    std::u16string_view source() const { return s_; }
    std::size_t size() const { return s_.size(); }
    char16_t at(std::size_t i) const { return i < s_.size() ? s_[i] : u'\0'; }
    // The index just after the first `close` at or after i, or the end of the source.
    std::size_t after(std::size_t i, char16_t close) const;

    // The end of the escape that starts with the backslash at i (\x takes two hex digits, \u four
    // or a braced number).
    std::size_t escapeEnd(std::size_t i) const;
    // The unit of a \uHHHH escape at i when it is a surrogate, else 0.
    char16_t surrogateEscape(std::size_t i) const;
    // Back references that stay as written: by a number below 10 and by name; end is escapeEnd(i).
    bool isBackReference(std::size_t i, std::size_t end) const;

    // The first index at or after i that is not white space or a comment of extended mode (i
    // itself when extended is false).
    std::size_t skipExtendedSpace(std::size_t i, bool extended) const;
    // Whether a quantifier (*, +, ?, {n}, {n,}, {n,m}) begins at i, after extended white space.
    bool quantifierFollows(std::size_t i, bool extended) const;

    // The header of the group whose "(" is at i, with extended the mode before it.
    GroupHeader groupHeader(std::size_t i, bool extended) const;

private:
    // Reads option letters from i (after "(?"); sets extended to what they leave it at and
    // returns where they end.
    std::size_t readOptions(std::size_t i, bool& extended) const;
    // A named group's header whose name starts at nameStart and ends before close.
    GroupHeader namedGroup(std::size_t nameStart, char16_t close) const;
    GroupHeader verbOrGroup(std::size_t i, bool extended) const;
    GroupHeader callout(std::size_t i) const;
    GroupHeader optionsOrInvalid(std::size_t i, bool extended) const;

    std::u16string_view s_;
};
