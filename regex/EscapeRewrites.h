#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct GroupRenaming;
class PatternScanner;

// \v as PCRE2 reads the vertical tab alone.
inline constexpr std::u16string_view kVerticalTab = u"\\x0b";
// Matches nothing, also when quantified (PCRE2 drops a quantified empty class altogether).
inline constexpr std::u16string_view kNothing = u"(?!)";

// What stands for an escape that PCRE2 refuses or reads otherwise than JavaScript.
struct EscapeRewrite {
    std::size_t end;  // the source index after the escape
    std::u16string text;
    bool reference = false;  // a back reference
};

// The escapes of the source that PCRE2 refuses or reads otherwise than JavaScript, each rule a
// function. Escapes not named here stay as written (\v is the caller's, see kVerticalTab).
// The scanner and groups must outlive this object.
class EscapeRewrites {
public:
    EscapeRewrites(const PatternScanner& scanner, const GroupRenaming& groups)
        : p_(scanner), groups_(groups) {}

    // The rewrite of the escape whose backslash is at i, in a character class or not; nullopt
    // when it stays as written.
    std::optional<EscapeRewrite> rewrite(std::size_t i, bool inClass);

    // Whether a rewrite outside a class depended on the groups (their count or their names).
    bool askedGroups() const { return askedGroups_; }

private:
    // \c not followed by a letter is a backslash and a "c"; in a class, \c of a digit or "_" is
    // a control character.
    std::optional<EscapeRewrite> controlWithoutLetter(std::size_t i, bool inClass) const;
    // A letter that names nothing is the letter: \g, an \E without \Q, \p and \P without a
    // property, \8 and \9, and in a class \B, \R, \N and the others of kClassLetters.
    EscapeRewrite letterThatNamesNothing(std::size_t i) const;
    // \k is a letter in a pattern without named groups; \k<name> of a renamed group follows it.
    std::optional<EscapeRewrite> namedReference(std::size_t i, bool inClass);
    std::optional<EscapeRewrite> propertyWithoutName(std::size_t i) const;
    // A \u escape of a surrogate is a UTF-16 unit: a pair of them one character, a lone one
    // nothing (it cannot match in well-formed UTF-16). In a class the class translation sees to it.
    std::optional<EscapeRewrite> surrogateEscapes(std::size_t i, bool inClass) const;
    // A number after "\" is a back reference when the pattern has that many groups (above 9 as
    // \g{N}, which PCRE2 reads as the reference); else an octal escape of at most three digits and
    // a value below 256, and \8 and \9 are the digit.
    std::optional<EscapeRewrite> referenceOrOctal(std::size_t i, bool inClass);

    const PatternScanner& p_;
    const GroupRenaming& groups_;
    bool askedGroups_ = false;
};
