#include "PatternTranslation.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::u16string_view kNotInsideCrLf = u"(?!(?<=\\r)\\n)";
constexpr std::u16string_view kVerticalTab = u"\\x0b";
constexpr std::u16string_view kSuffix = u"(?:\\r){0}";

// The names after "(*" that open a group rather than name a verb.
constexpr std::array<std::u16string_view, 17> kGroupVerbs = {
    u"pla",
    u"plb",
    u"nla",
    u"nlb",
    u"napla",
    u"naplb",
    u"positive_lookahead",
    u"positive_lookbehind",
    u"negative_lookahead",
    u"negative_lookbehind",
    u"non_atomic_positive_lookahead",
    u"non_atomic_positive_lookbehind",
    u"atomic",
    u"sr",
    u"asr",
    u"script_run",
    u"atomic_script_run",
};

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// White space that extended mode skips.
bool isPatternSpace(char16_t c) {
    return (c >= u'\t' && c <= u'\r') || c == u' ' || c == 0x85 || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029;
}

class Translator {
public:
    explicit Translator(std::u16string_view source) : s_(source) {}

    PatternTranslation run();

private:
    // Kinds of the atoms of a character class, for the ranges around "-".
    enum class Kind { Character, Set, Hyphen, Opaque };
    struct Atom {
        std::size_t end;
        Kind kind;
    };

    char16_t at(std::size_t i) const { return i < s_.size() ? s_[i] : u'\0'; }
    // The index just after the first `close` at or after i, or the end of the source.
    std::size_t after(std::size_t i, char16_t close) const;

    void copy(std::size_t from, std::size_t to);
    void insert(std::u16string_view text, std::size_t origin);

    std::size_t escapeEnd(std::size_t i) const;
    bool isBackReference(std::size_t i, std::size_t end) const;
    bool quantifierFollows(std::size_t i) const;
    std::size_t skipExtendedSpace(std::size_t i) const;

    void translateEscape();
    void translateClass();
    Atom classAtom(std::size_t i) const;
    void emitClassAtom(std::size_t i, const Atom& atom);
    void openGroup();
    // Reads option letters from i (after "(?"); sets extended to what they leave it at and
    // returns where they end.
    std::size_t readOptions(std::size_t i, bool& extended) const;

    std::u16string_view s_;
    std::size_t i_ = 0;
    PatternTranslation out_;
    bool extended_ = false;
    std::vector<bool> outerExtended_;  // extended_ outside each open group
    bool quoting_ = false;             // the source ends inside \Q
    bool endsInBackslash_ = false;
};

std::size_t Translator::after(std::size_t i, char16_t close) const {
    const std::size_t p = s_.find(close, i);
    return p == std::u16string_view::npos ? s_.size() : p + 1;
}

void Translator::copy(std::size_t from, std::size_t to) {
    to = std::min(to, s_.size());
    for (std::size_t k = from; k < to; ++k) {
        out_.pattern += s_[k];
        out_.origin.push_back(static_cast<std::uint32_t>(k));
    }
}

void Translator::insert(std::u16string_view text, std::size_t origin) {
    out_.pattern += text;
    out_.origin.insert(out_.origin.end(), text.size(), static_cast<std::uint32_t>(origin));
}

// The end of the escape that starts with the backslash at i, read as PCRE2 reads it with the
// options the engine uses (\x takes two hex digits, \u four or a braced number).
std::size_t Translator::escapeEnd(std::size_t i) const {
    const std::size_t n = s_.size();
    if (i + 1 >= n) {
        return n;
    }
    const char16_t c = s_[i + 1];
    std::size_t e = i + 2;
    switch (c) {
        case u'x':
            while (e < n && e < i + 4 && isHexDigit(s_[e])) {
                ++e;
            }
            return e;
        case u'u':
            if (at(e) == u'{') {
                return after(e, u'}');
            }
            while (e < n && e < i + 6 && isHexDigit(s_[e])) {
                ++e;
            }
            return e;
        case u'c':
            return std::min(n, e + 1);
        case u'p':
        case u'P':
            return at(e) == u'{' ? after(e, u'}') : std::min(n, e + 1);
        case u'N':
        case u'o':
            return at(e) == u'{' ? after(e, u'}') : e;
        case u'k':
        case u'g':
            if (at(e) == u'<') {
                return after(e, u'>');
            }
            if (at(e) == u'\'') {
                return after(e + 1, u'\'');
            }
            if (at(e) == u'{') {
                return after(e, u'}');
            }
            if (c == u'g') {
                if (at(e) == u'+' || at(e) == u'-') {
                    ++e;
                }
                while (e < n && isDigit(s_[e])) {
                    ++e;
                }
            }
            return e;
        case u'0':
            while (e < n && e < i + 4 && s_[e] >= u'0' && s_[e] <= u'7') {
                ++e;
            }
            return e;
        default:
            if (isDigit(c)) {
                while (e < n && isDigit(s_[e])) {
                    ++e;
                }
            }
            return e;
    }
}

// Back references by number below 10 (always references; larger numbers may be octal escapes)
// and by name or relative number; \g<...> and \g'...' call a group instead.
bool Translator::isBackReference(std::size_t i, std::size_t end) const {
    const char16_t c = at(i + 1);
    if (c >= u'1' && c <= u'9') {
        return end == i + 2;
    }
    if (c == u'k') {
        return end > i + 2;
    }
    return c == u'g' && end > i + 2 && at(i + 2) != u'<' && at(i + 2) != u'\'';
}

std::size_t Translator::skipExtendedSpace(std::size_t i) const {
    while (extended_ && i < s_.size()) {
        if (isPatternSpace(s_[i])) {
            ++i;
        } else if (s_[i] == u'#') {
            while (i < s_.size() && s_[i] != u'\n' && s_[i] != u'\r') {
                ++i;
            }
        } else {
            break;
        }
    }
    return i;
}

bool Translator::quantifierFollows(std::size_t i) const {
    i = skipExtendedSpace(i);
    const char16_t c = at(i);
    if (c == u'*' || c == u'+' || c == u'?') {
        return true;
    }
    if (c != u'{' || !isDigit(at(i + 1))) {
        return false;
    }
    std::size_t k = i + 1;
    while (isDigit(at(k))) {
        ++k;
    }
    if (at(k) == u',') {
        ++k;
        while (isDigit(at(k))) {
            ++k;
        }
    }
    return at(k) == u'}';
}

void Translator::translateEscape() {
    const std::size_t i = i_;
    if (at(i + 1) == u'Q') {
        const std::size_t end = s_.find(u"\\E", i + 2);
        quoting_ = end == std::u16string_view::npos;
        i_ = quoting_ ? s_.size() : end + 2;
        copy(i, i_);
        return;
    }
    i_ = escapeEnd(i);
    endsInBackslash_ = i + 1 == s_.size();
    if (at(i + 1) == u'v') {
        insert(kVerticalTab, i);
    } else if (isBackReference(i, i_) && quantifierFollows(i_)) {
        insert(u"(?:", i);
        copy(i, i_);
        insert(u")", i_);
    } else {
        copy(i, i_);
    }
}

Translator::Atom Translator::classAtom(std::size_t i) const {
    const char16_t c = at(i);
    if (c == u'\\') {
        const char16_t e = at(i + 1);
        if (e == u'Q') {
            const std::size_t end = s_.find(u"\\E", i + 2);
            return {end == std::u16string_view::npos ? s_.size() : end + 2, Kind::Opaque};
        }
        if (e == u'E') {
            return {i + 2, Kind::Opaque};
        }
        if (std::u16string_view(u"dDwWsShHVNRXpP").find(e) != std::u16string_view::npos) {
            return {escapeEnd(i), Kind::Set};
        }
        if (e >= u'1' && e <= u'7') {  // octal in a class
            std::size_t k = i + 2;
            while (k < i + 4 && at(k) >= u'0' && at(k) <= u'7') {
                ++k;
            }
            return {k, Kind::Character};
        }
        return {escapeEnd(i), Kind::Character};
    }
    if (c == u'[' && (at(i + 1) == u':' || at(i + 1) == u'.' || at(i + 1) == u'=')) {
        // A POSIX class such as [:alpha:], when its terminator comes before any "]".
        const char16_t t = at(i + 1);
        for (std::size_t k = i + 2; k + 1 < s_.size() && s_[k] != u']' && s_[k] != u'\\'; ++k) {
            if (s_[k] == t && s_[k + 1] == u']') {
                return {k + 2, Kind::Set};
            }
        }
    }
    if (c == u'-') {
        return {i + 1, Kind::Hyphen};
    }
    const bool pair = c >= 0xD800 && c <= 0xDBFF && at(i + 1) >= 0xDC00 && at(i + 1) <= 0xDFFF;
    return {std::min(s_.size(), i + (pair ? 2 : 1)), Kind::Character};
}

void Translator::emitClassAtom(std::size_t i, const Atom& atom) {
    if (atom.kind == Kind::Hyphen) {
        insert(u"\\-", i);
    } else if (atom.kind == Kind::Character && at(i) == u'\\' && at(i + 1) == u'v') {
        insert(kVerticalTab, i);
    } else {
        copy(i, atom.end);
    }
}

// Reads the class as JavaScript does: atom, or atom "-" atom, repeatedly. Where either end of
// such a range is a class escape the "-" is a literal hyphen, which PCRE2 needs escaped; every
// other hyphen is escaped too, so that PCRE2 never takes it for a range JavaScript does not see.
void Translator::translateClass() {
    std::size_t j = i_ + 1;
    if (at(j) == u'^') {
        ++j;
    }
    copy(i_, j);
    if (at(j) == u']') {  // "[]" and "[^]": the engine allows empty classes
        copy(j, j + 1);
        i_ = j + 1;
        return;
    }
    while (j < s_.size() && s_[j] != u']') {
        const Atom a = classAtom(j);
        if (a.kind != Kind::Opaque && at(a.end) == u'-' && a.end + 1 < s_.size() &&
            s_[a.end + 1] != u']') {
            const Atom b = classAtom(a.end + 1);
            if (b.kind != Kind::Opaque) {
                emitClassAtom(j, a);
                if (a.kind == Kind::Set || b.kind == Kind::Set) {
                    insert(u"\\-", a.end);
                } else {
                    copy(a.end, a.end + 1);
                }
                emitClassAtom(a.end + 1, b);
                j = b.end;
                continue;
            }
        }
        emitClassAtom(j, a);
        j = a.end;
    }
    copy(j, j + 1);
    i_ = std::min(s_.size(), j + 1);
}

std::size_t Translator::readOptions(std::size_t i, bool& extended) const {
    bool set = true;
    for (; i < s_.size(); ++i) {
        const char16_t c = s_[i];
        if (c == u'^') {
            extended = false;
        } else if (c == u'-') {
            set = false;
        } else if (c == u'x') {
            extended = set;
        } else if (!isLetter(c)) {
            break;
        }
    }
    return i;
}

void Translator::openGroup() {
    const std::size_t i = i_;
    const auto open = [this](std::size_t headerEnd) {
        copy(i_, headerEnd);
        i_ = headerEnd;
        outerExtended_.push_back(extended_);
    };
    const auto atom = [this](std::size_t end) {
        copy(i_, end);
        i_ = end;
    };
    if (at(i + 1) == u'*') {
        std::size_t k = i + 2;
        while (isLetter(at(k)) || at(k) == u'_') {
            ++k;
        }
        const std::u16string_view name = s_.substr(i + 2, k - i - 2);
        if (at(k) == u':' &&
            std::find(kGroupVerbs.begin(), kGroupVerbs.end(), name) != kGroupVerbs.end()) {
            open(k + 1);
        } else {
            atom(after(i, u')'));
        }
        return;
    }
    if (at(i + 1) != u'?') {
        open(i + 1);
        return;
    }
    const char16_t c = at(i + 2);
    switch (c) {
        case u'#':
            atom(after(i, u')'));
            return;
        case u'(':
            // A condition that is an assertion is a group of its own, read next.
            if (at(i + 3) == u'?' || at(i + 3) == u'*') {
                open(i + 2);
            } else {
                open(after(i + 3, u')'));
            }
            return;
        case u'C': {
            std::size_t k = i + 3;
            const std::u16string_view delimiters = u"`'\"^%#${";
            if (k < s_.size() && delimiters.find(s_[k]) != std::u16string_view::npos) {
                const char16_t close = s_[k] == u'{' ? u'}' : s_[k];
                for (k = k + 1; k < s_.size(); ++k) {
                    if (s_[k] == close) {
                        if (at(k + 1) != close) {
                            break;
                        }
                        ++k;  // a doubled delimiter stands for itself
                    }
                }
            }
            atom(after(k, u')'));
            return;
        }
        case u'<':
            if (at(i + 3) == u'=' || at(i + 3) == u'!' || at(i + 3) == u'*') {
                open(i + 4);
            } else {
                open(after(i + 3, u'>'));
            }
            return;
        case u'\'':
            open(after(i + 3, u'\''));
            return;
        case u'P':
            if (at(i + 3) == u'<') {
                open(after(i + 4, u'>'));
            } else {
                atom(after(i + 3, u')'));
            }
            return;
        case u':':
        case u'=':
        case u'!':
        case u'>':
        case u'|':
        case u'*':
            open(i + 3);
            return;
        default:
            break;
    }
    if (c == u'R' || c == u'&' || isDigit(c) || ((c == u'+' || c == u'-') && isDigit(at(i + 3)))) {
        atom(after(i, u')'));
        return;
    }
    bool extended = extended_;
    const std::size_t end = readOptions(i + 2, extended);
    if (at(end) == u')') {  // options for the rest of the enclosing group
        atom(end + 1);
        extended_ = extended;
    } else if (at(end) == u':') {
        open(end + 1);
        extended_ = extended;
    } else {
        atom(i + 2);  // not valid; the engine says why
    }
}

PatternTranslation Translator::run() {
    const std::size_t n = s_.size();
    while (i_ < n) {
        const char16_t c = s_[i_];
        if (extended_ && (isPatternSpace(c) || c == u'#')) {
            const std::size_t end = std::max(skipExtendedSpace(i_), i_ + 1);
            copy(i_, end);
            i_ = end;
            continue;
        }
        switch (c) {
            case u'\\':
                translateEscape();
                break;
            case u'[':
                translateClass();
                break;
            case u'(':
                openGroup();
                break;
            case u')':
                copy(i_, i_ + 1);
                ++i_;
                if (!outerExtended_.empty()) {
                    extended_ = outerExtended_.back();
                    outerExtended_.pop_back();
                }
                break;
            case u'^':
            case u'$':
                copy(i_, i_ + 1);
                if (!quantifierFollows(i_ + 1)) {
                    insert(kNotInsideCrLf, i_);
                }
                ++i_;
                break;
            default:
                copy(i_, i_ + 1);
                ++i_;
                break;
        }
    }
    out_.suffixStart = out_.pattern.size();
    // A lone backslash at the end is an error the suffix would hide.
    if (!endsInBackslash_) {
        if (quoting_) {
            insert(u"\\E", n);
        }
        if (extended_) {
            insert(u"\n", n);  // ends a comment
        }
        insert(kSuffix, n);
    }
    out_.origin.push_back(static_cast<std::uint32_t>(n));
    return std::move(out_);
}

}  // namespace

std::size_t PatternTranslation::sourceOffset(std::size_t offset) const {
    return origin.empty() ? 0 : origin[std::min(offset, origin.size() - 1)];
}

PatternTranslation translatePattern(std::u16string_view source) {
    return Translator(source).run();
}
