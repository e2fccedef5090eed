#pragma once

#include <cstddef>
#include <optional>
#include <string>

class EscapeRewrites;
class PatternScanner;
class PatternWriter;

// A character class read as JavaScript reads it, atom or atom "-" atom repeatedly, and written
// for PCRE2. Rules:
// - a "-" next to a class escape ([\w-.], [\d-x]) is a literal hyphen (hyphenBesideClassEscape);
//   every other hyphen is escaped too, so that PCRE2 never sees a range JavaScript does not;
// - a surrogate given as a \u escape stands for nothing, and a range with a surrogate end keeps
//   its characters outside the surrogates (rangeWithSurrogateEnd);
// - an empty class ("[]", or one made only of surrogates) becomes an assertion that fails, so
//   that a quantifier after it works; "[^]" stays: any character (emptyClassFails);
// - escapes follow EscapeRewrites, and \v is the vertical tab only.
// The scanner, rewrites and writer must outlive this object.
class ClassTranslation {
public:
    ClassTranslation(const PatternScanner& scanner, EscapeRewrites& escapes, PatternWriter& out)
        : p_(scanner), escapes_(escapes), out_(out) {}

    // Writes the class whose "[" is at open; returns the source index after its "]". Sets
    // unclosed when the class runs to the end of the source.
    std::size_t translate(std::size_t open, bool& unclosed);

private:
    // Kinds of the atoms of a class, for the ranges around "-". A surrogate is a \u escape of
    // one, which can match nothing in a text that is well-formed UTF-16.
    enum class Kind { Character, Set, Hyphen, Opaque, Surrogate };
    struct Atom {
        std::size_t end;
        Kind kind;
        std::optional<std::u16string> text = std::nullopt;  // what stands for it, if not itself
        char16_t unit = 0;                                  // for Surrogate
    };

    Atom atom(std::size_t i);
    void writeAtom(std::size_t i, const Atom& atom);
    void hyphenBesideClassEscape(std::size_t i, const Atom& a, const Atom& b);
    void rangeWithSurrogateEnd(std::size_t i, const Atom& a, const Atom& b);
    // Replaces the class written from classStart by kNothing (or "[^]" when negated).
    void emptyClassFails(std::size_t classStart, std::size_t open, bool negated);

    const PatternScanner& p_;
    EscapeRewrites& escapes_;
    PatternWriter& out_;
};
