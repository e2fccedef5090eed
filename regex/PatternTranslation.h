#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A pattern of the tool's dialect rewritten for PCRE2, so that these read as in JavaScript. Each
// rule is carried out by the function named after it:
//
// - "^" and "$" (unless quantified) never match between the CR and the LF of a CR LF, so that CR
//   LF stays one line break now that a match may begin at the LF (anchorOutsideCrLf, here);
// - a "-" next to a class escape in a character class ([\w-.], [\d-x]) is a literal hyphen
//   (ClassTranslation::hyphenBesideClassEscape);
// - a quantified back reference is wrapped in a group, since PCRE2's JIT-compiled code never
//   matches \1+ or \1{2,} when group 1 took no part (wrapQuantifiedReference, here);
// - \v is the vertical tab only (kVerticalTab in EscapeRewrites.h);
// - escapes that PCRE2 refuses or reads otherwise (EscapeRewrites): \c not followed by a letter
//   (controlWithoutLetter), \g, \E without \Q and letters in a class that name nothing there
//   (\B, \R, \N...) (letterThatNamesNothing), \k in a pattern without named groups
//   (namedReference), \p and \P without a property (propertyWithoutName), numbers after "\"
//   that are not back references, octal escapes below 256, \8, \9 (referenceOrOctal) and
//   surrogates given as \u escapes (surrogateEscapes; ClassTranslation::rangeWithSurrogateEnd in a
//   class); other letters that name nothing the engine reads as the letter, told so by
//   RegexEngine;
// - an empty class ("[]", or one made only of surrogates) becomes an assertion that fails, so
//   that a quantifier after it works (ClassTranslation::emptyClassFails);
// - a group name that PCRE2 refuses (longer than 32 units, or with "$") is replaced, in the group
//   and in \k<name>, by a short one that the pattern does not use
//   (GroupRenaming::renameRefusedNames);
// - the suffix "(?:\r){0}", which matches nothing, makes the pattern mention CR, so that PCRE2 no
//   longer skips the LF of a CR LF after a failed attempt at its CR (crLfSuffix, here).
//
// Everything else is copied unchanged, including what PCRE2 reads otherwise than JavaScript.
// Extended mode ((?x)) is followed, so its comments and spaces are never taken for syntax; the
// syntax is read by PatternScanner. Pure function of its input; any thread.
struct PatternTranslation {
    std::u16string pattern;
    // Where the suffix begins in pattern: pattern.substr(0, suffixStart) is the translation
    // without it, for a pattern whose error the suffix would change.
    std::size_t suffixStart = 0;
    // For every unit of pattern and one past its end: the index in the source pattern of the
    // unit or construct it came from (the source's length for the suffix and the end).
    std::vector<std::uint32_t> origin;
    // Whether the source ends in a lone backslash, which is an error (the engine, told to read an
    // unknown escape as its character, would take it literally).
    bool endsInBackslash = false;
    // The source index of every "(" whose group the source never closes, outermost first, and of
    // the "[" of a class that runs to the end of the source (npos when none): PCRE2 reports a
    // missing ")" or "]" at the end, where the user cannot see which bracket is meant.
    std::vector<std::uint32_t> unclosedGroups;
    std::size_t unclosedClass = std::u16string::npos;
    // The group names that changed: each as written in the source, with the name in pattern.
    std::vector<std::pair<std::u16string, std::u16string>> renamedGroups;

    // The index in the source pattern that offset (0 to pattern.size()) of pattern comes from.
    std::size_t sourceOffset(std::size_t offset) const;
};

PatternTranslation translatePattern(std::u16string_view source);
