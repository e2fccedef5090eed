#include "PatternTranslation.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr std::u16string_view kNotInsideCrLf = u"(?!(?<=\\r)\\n)";
constexpr std::u16string_view kVerticalTab = u"\\x0b";
constexpr std::u16string_view kSuffix = u"(?:\\r){0}";
// Matches nothing, also when quantified (PCRE2 drops a quantified empty class altogether).
constexpr std::u16string_view kNothing = u"(?!)";
// Escapes that PCRE2 refuses in a class and JavaScript reads as the letter.
constexpr std::u16string_view kClassLetters = u"ABCGKNRXZkz";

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

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// "\xHH" for a value below 256.
std::u16string byteEscape(unsigned value) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    return {u'\\', u'x', kDigits[value >> 4 & 0xF], kDigits[value & 0xF]};
}

// "\u{H...}": a code point, in the form the engine's options allow.
std::u16string codePointEscape(char32_t value) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string digits;
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return u"\\u{" + digits + u"}";
}

std::u16string decimal(std::size_t n) {
    const std::string digits = std::to_string(n);
    return {digits.begin(), digits.end()};
}

// White space that extended mode skips.
bool isPatternSpace(char16_t c) {
    return (c >= u'\t' && c <= u'\r') || c == u' ' || c == 0x85 || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029;
}

// The capture groups of a pattern, which decide how some escapes read.
struct GroupInfo {
    std::size_t captures = 0;
    bool named = false;
    std::vector<std::u16string> names;  // as written
    // Names that PCRE2 refuses and JavaScript allows (too long, or with "$"), each with the name
    // that stands for it; no one sees group names, so they may change.
    std::vector<std::pair<std::u16string, std::u16string>> renamed;

    // The name that stands for name, or null when it stays.
    const std::u16string* replacement(std::u16string_view name) const {
        for (const auto& [from, to] : renamed) {
            if (from == name) {
                return &to;
            }
        }
        return nullptr;
    }
};

// The longest group name PCRE2 allows.
constexpr std::size_t kMaxNameLength = 32;

class Translator {
public:
    Translator(std::u16string_view source, GroupInfo groups)
        : s_(source), groups_(std::move(groups)) {}

    PatternTranslation run();

    // After run(): the capture groups it found, and whether the reading of an escape depended on
    // the GroupInfo given to the constructor.
    const GroupInfo& found() const { return found_; }
    bool askedGroups() const { return askedGroups_; }

private:
    // Kinds of the atoms of a character class, for the ranges around "-". A surrogate is a \u
    // escape of one, which can match nothing in a text that is well-formed UTF-16.
    enum class Kind { Character, Set, Hyphen, Opaque, Surrogate };
    struct Atom {
        std::size_t end;
        Kind kind;
        std::optional<std::u16string> text = std::nullopt;  // what stands for it, if not itself
        char16_t unit = 0;                                  // for Surrogate
    };
    // What stands for an escape that PCRE2 reads otherwise than JavaScript, up to end.
    struct Rewrite {
        std::size_t end;
        std::u16string text;
        bool reference = false;  // a back reference
    };

    char16_t at(std::size_t i) const { return i < s_.size() ? s_[i] : u'\0'; }
    // The index just after the first `close` at or after i, or the end of the source.
    std::size_t after(std::size_t i, char16_t close) const;

    void copy(std::size_t from, std::size_t to);
    void insert(std::u16string_view text, std::size_t origin);

    std::size_t escapeEnd(std::size_t i) const;
    std::optional<Rewrite> rewriteEscape(std::size_t i, bool inClass);
    std::optional<Rewrite> renamedReference(std::size_t i) const;
    char16_t surrogateEscape(std::size_t i) const;
    bool isBackReference(std::size_t i, std::size_t end) const;
    bool quantifierFollows(std::size_t i) const;
    std::size_t skipExtendedSpace(std::size_t i) const;

    void translateEscape();
    void translateClass();
    Atom classAtom(std::size_t i);
    void emitClassAtom(std::size_t i, const Atom& atom);
    void openGroup();
    // Reads option letters from i (after "(?"); sets extended to what they leave it at and
    // returns where they end.
    std::size_t readOptions(std::size_t i, bool& extended) const;

    std::u16string_view s_;
    GroupInfo groups_;
    GroupInfo found_;
    bool askedGroups_ = false;
    std::size_t i_ = 0;
    PatternTranslation out_;
    bool extended_ = false;
    std::vector<bool> outerExtended_;        // extended_ outside each open group
    std::vector<std::uint32_t> openGroups_;  // the source index of each open group's "("
    bool quoting_ = false;                   // the source ends inside \Q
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

// Back references left as they are: by a number below 10 and by name (rewriteEscape turns the
// rest into references by a braced number or into characters).
bool Translator::isBackReference(std::size_t i, std::size_t end) const {
    const char16_t c = at(i + 1);
    if (c >= u'1' && c <= u'9') {
        return end == i + 2;
    }
    return c == u'k' && end > i + 2;
}

// The unit of a \uHHHH escape at i when it is a surrogate, else 0.
char16_t Translator::surrogateEscape(std::size_t i) const {
    if (at(i) != u'\\' || at(i + 1) != u'u' || escapeEnd(i) != i + 6) {
        return 0;
    }
    char16_t unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const char16_t d = s_[k];
        unit = static_cast<char16_t>(unit * 16 + (isDigit(d) ? d - u'0' : (d | 0x20) - u'a' + 10));
    }
    return isSurrogate(unit) ? unit : 0;
}

// \k<name> at i, for a group whose name changes.
std::optional<Translator::Rewrite> Translator::renamedReference(std::size_t i) const {
    if (at(i + 2) != u'<') {
        return std::nullopt;
    }
    const std::size_t end = after(i + 3, u'>');
    if (at(end - 1) != u'>') {
        return std::nullopt;
    }
    const std::u16string* replacement = groups_.replacement(s_.substr(i + 3, end - 1 - (i + 3)));
    if (replacement == nullptr) {
        return std::nullopt;
    }
    return Rewrite{end, u"\\k<" + *replacement + u">", true};
}

// JavaScript reads a number after "\" as a back reference when the pattern has that many groups,
// else as an octal escape of at most three digits and a value below 256 (\8 and \9 as the
// digit); a letter that names nothing as the letter; \c not followed by a letter as a backslash
// (in a class also a control character of a digit or "_"); \k as a letter in a pattern without
// named groups; a surrogate escape as a UTF-16 unit, which a pair of them makes one character.
std::optional<Translator::Rewrite> Translator::rewriteEscape(std::size_t i, bool inClass) {
    const char16_t c = at(i + 1);
    const auto letter = [&] { return Rewrite{i + 2, std::u16string(1, c)}; };
    switch (c) {
        case u'c': {
            const char16_t x = at(i + 2);
            if (isLetter(x)) {
                return std::nullopt;
            }
            if (inClass && (isDigit(x) || x == u'_')) {
                return Rewrite{i + 3, byteEscape(x % 32)};
            }
            return Rewrite{i + 1, u"\\\\"};
        }
        case u'g':
        case u'E':  // an \E that ends no \Q
            return letter();
        case u'k':
            if (!inClass) {
                askedGroups_ = true;
                if (groups_.named) {
                    return renamedReference(i);
                }
            }
            return letter();
        case u'p':
        case u'P':
            if (at(i + 2) == u'{' || isLetter(at(i + 2))) {
                return std::nullopt;
            }
            return letter();
        case u'u': {
            const char16_t unit = surrogateEscape(i);
            if (unit == 0 || inClass) {
                return std::nullopt;
            }
            const char16_t low = surrogateEscape(i + 6);
            if (unit <= 0xDBFF && low >= 0xDC00) {
                return Rewrite{i + 12,
                               codePointEscape(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00))};
            }
            return Rewrite{i + 6, std::u16string(kNothing)};
        }
        default:
            break;
    }
    if (inClass && kClassLetters.find(c) != std::u16string_view::npos) {
        return letter();
    }
    if (c < u'1' || c > u'9') {
        return std::nullopt;
    }
    if (!inClass) {
        askedGroups_ = true;
        std::size_t end = i + 1;
        std::size_t number = 0;
        for (; isDigit(at(end)); ++end) {
            number = std::min<std::size_t>(number * 10 + (at(end) - u'0'), 1'000'000);
        }
        if (number <= groups_.captures) {
            if (number < 10) {
                return std::nullopt;
            }
            return Rewrite{end, u"\\g{" + decimal(number) + u"}", true};
        }
    }
    if (c >= u'8') {
        return letter();
    }
    unsigned value = 0;
    std::size_t end = i + 1;
    const std::size_t last = c <= u'3' ? i + 4 : i + 3;
    for (; end < last && at(end) >= u'0' && at(end) <= u'7'; ++end) {
        value = value * 8 + (at(end) - u'0');
    }
    return Rewrite{end, byteEscape(value)};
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
    if (const std::optional<Rewrite> rewrite = rewriteEscape(i, false)) {
        i_ = rewrite->end;
        const bool wrap = rewrite->reference && quantifierFollows(i_);
        if (wrap) {
            insert(u"(?:", i);
        }
        insert(rewrite->text, i);
        if (wrap) {
            insert(u")", i_);
        }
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

Translator::Atom Translator::classAtom(std::size_t i) {
    const char16_t c = at(i);
    if (c == u'\\') {
        const char16_t e = at(i + 1);
        if (e == u'Q') {
            const std::size_t end = s_.find(u"\\E", i + 2);
            if (end == std::u16string_view::npos) {  // no \E: the letter Q
                return {i + 2, Kind::Character, u"Q"};
            }
            return {end + 2, Kind::Opaque};
        }
        if (const char16_t unit = surrogateEscape(i)) {
            return {i + 6, Kind::Surrogate, std::nullopt, unit};
        }
        if (std::optional<Rewrite> rewrite = rewriteEscape(i, true)) {
            return {rewrite->end, Kind::Character, std::move(rewrite->text)};
        }
        if (std::u16string_view(u"dDwWsShHVpP").find(e) != std::u16string_view::npos) {
            return {escapeEnd(i), Kind::Set};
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

// A surrogate alone stands for nothing: it cannot match in well-formed UTF-16. A "^" is escaped,
// since what stood before it may have been left out.
void Translator::emitClassAtom(std::size_t i, const Atom& atom) {
    if (atom.kind == Kind::Hyphen) {
        insert(u"\\-", i);
    } else if (atom.kind == Kind::Surrogate) {
        return;
    } else if (at(i) == u'^') {
        insert(u"\\^", i);
    } else if (atom.text) {
        insert(*atom.text, i);
    } else if (atom.kind == Kind::Character && at(i) == u'\\' && at(i + 1) == u'v') {
        insert(kVerticalTab, i);
    } else {
        copy(i, atom.end);
    }
}

// Reads the class as JavaScript does: atom, or atom "-" atom, repeatedly. Where either end of
// such a range is a class escape the "-" is a literal hyphen, which PCRE2 needs escaped; every
// other hyphen is escaped too, so that PCRE2 never takes it for a range JavaScript does not see.
// A range with a surrogate end keeps its characters outside the surrogates. A class that stands
// for no character becomes kNothing, and "[^]" stays as PCRE2 reads it: any character.
void Translator::translateClass() {
    const std::size_t classStart = out_.pattern.size();
    const std::size_t open = i_;
    std::size_t j = i_ + 1;
    const bool negated = at(j) == u'^';
    if (negated) {
        ++j;
    }
    copy(i_, j);
    const std::size_t bodyStart = out_.pattern.size();
    while (j < s_.size() && s_[j] != u']') {
        const Atom a = classAtom(j);
        if (a.kind != Kind::Opaque && at(a.end) == u'-' && a.end + 1 < s_.size() &&
            s_[a.end + 1] != u']') {
            const Atom b = classAtom(a.end + 1);
            if (b.kind != Kind::Opaque) {
                if (a.kind == Kind::Set || b.kind == Kind::Set) {
                    emitClassAtom(j, a);
                    insert(u"\\-", a.end);
                    emitClassAtom(a.end + 1, b);
                } else if (a.kind == Kind::Surrogate && b.kind == Kind::Surrogate &&
                           a.unit <= b.unit) {
                    // only surrogates: nothing
                } else if (a.kind == Kind::Surrogate || b.kind == Kind::Surrogate) {
                    // Either the range's characters beyond the surrogates, or an error for a
                    // range in the wrong order, as in JavaScript.
                    if (a.kind == Kind::Surrogate) {
                        insert(codePointEscape(0xE000), j);
                    } else {
                        emitClassAtom(j, a);
                    }
                    copy(a.end, a.end + 1);
                    if (b.kind == Kind::Surrogate) {
                        insert(codePointEscape(0xD7FF), a.end + 1);
                    } else {
                        emitClassAtom(a.end + 1, b);
                    }
                } else {
                    emitClassAtom(j, a);
                    copy(a.end, a.end + 1);
                    emitClassAtom(a.end + 1, b);
                }
                j = b.end;
                continue;
            }
        }
        emitClassAtom(j, a);
        j = a.end;
    }
    if (j >= s_.size()) {
        out_.unclosedClass = open;
    }
    if (at(j) == u']' && out_.pattern.size() == bodyStart) {
        out_.pattern.resize(classStart);
        out_.origin.resize(classStart);
        insert(negated ? u"[^]" : kNothing, open);
    } else {
        copy(j, j + 1);
    }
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
    const auto open = [this, i](std::size_t headerEnd) {
        copy(i_, headerEnd);
        i_ = headerEnd;
        outerExtended_.push_back(extended_);
        openGroups_.push_back(static_cast<std::uint32_t>(i));
    };
    const auto capture = [this, &open](std::size_t headerEnd) {
        ++found_.captures;
        open(headerEnd);
    };
    // A named group whose name starts at nameStart and ends before close.
    const auto named = [this, &capture](std::size_t nameStart, char16_t close) {
        const std::size_t headerEnd = after(nameStart, close);
        const std::size_t nameEnd = at(headerEnd - 1) == close ? headerEnd - 1 : headerEnd;
        const std::u16string_view name = s_.substr(nameStart, nameEnd - nameStart);
        found_.named = true;
        found_.names.emplace_back(name);
        if (const std::u16string* replacement = groups_.replacement(name)) {
            copy(i_, nameStart);
            insert(*replacement, nameStart);
            i_ = nameEnd;
        }
        capture(headerEnd);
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
        capture(i + 1);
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
                named(i + 3, u'>');
            }
            return;
        case u'\'':
            named(i + 3, u'\'');
            return;
        case u'P':
            if (at(i + 3) == u'<') {
                named(i + 4, u'>');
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
                    openGroups_.pop_back();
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
    out_.endsInBackslash = endsInBackslash_;
    out_.unclosedGroups = std::move(openGroups_);
    return std::move(out_);
}

}  // namespace

std::size_t PatternTranslation::sourceOffset(std::size_t offset) const {
    return origin.empty() ? 0 : origin[std::min(offset, origin.size() - 1)];
}

// A first reading finds the groups; a second is needed only when an escape depends on them or a
// group name has to change.
PatternTranslation translatePattern(std::u16string_view source) {
    Translator first(source, {});
    PatternTranslation translation = first.run();
    GroupInfo groups = first.found();
    const auto taken = [&groups](std::u16string_view name) {
        return std::find(groups.names.begin(), groups.names.end(), name) != groups.names.end() ||
               std::any_of(groups.renamed.begin(), groups.renamed.end(),
                           [name](const auto& r) { return r.second == name; });
    };
    std::size_t next = 0;
    for (const std::u16string& name : groups.names) {
        if ((name.size() <= kMaxNameLength && name.find(u'$') == std::u16string::npos) ||
            groups.replacement(name) != nullptr) {
            continue;
        }
        std::u16string replacement;
        do {
            replacement = u"_" + decimal(next++);
        } while (taken(replacement));
        groups.renamed.emplace_back(name, std::move(replacement));
    }
    if (!first.askedGroups() && groups.renamed.empty()) {
        return translation;
    }
    std::vector<std::pair<std::u16string, std::u16string>> renamed = groups.renamed;
    translation = Translator(source, std::move(groups)).run();
    translation.renamedGroups = std::move(renamed);
    return translation;
}
