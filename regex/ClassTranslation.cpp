/*
 * Translates one JavaScript character class into PCRE2 text. translate walks the class body atom
 * by atom, atom classifies each piece and finds its end, and writeAtom or one of the range helpers
 * writes it through the shared PatternWriter. Escapes go to EscapeRewrites first, so its rewrites
 * combine with the class's own hyphen and surrogate rules. A class is written at the writer's end,
 * which lets emptyClassFails cut the output back to where the class began.
 */
#include "ClassTranslation.h"

#include <algorithm>

#include "EscapeRewrites.h"
#include "PatternScanner.h"
#include "PatternWriter.h"

ClassTranslation::Atom ClassTranslation::atom(std::size_t i) {
    const char16_t c = p_.at(i);
    if (c == u'\\') {
        const char16_t e = p_.at(i + 1);
        if (e == u'Q') {
            const std::size_t end = p_.source().find(u"\\E", i + 2);
            if (end == std::u16string_view::npos) {  // no \E: the letter Q
                return {i + 2, Kind::Character, u"Q"};
            }
            return {end + 2, Kind::Opaque};
        }
        if (const char16_t unit = p_.surrogateEscape(i)) {
            return {i + 6, Kind::Surrogate, std::nullopt, unit};
        }
        if (std::optional<EscapeRewrite> rewrite = escapes_.rewrite(i, true)) {
            return {rewrite->end, Kind::Character, std::move(rewrite->text)};
        }
        // Shorthands and properties are Set, so a hyphen beside them becomes literal rather than a
        // range.
        if (std::u16string_view(u"dDwWsShHVpP").find(e) != std::u16string_view::npos) {
            return {p_.escapeEnd(i), Kind::Set};
        }
        return {p_.escapeEnd(i), Kind::Character};
    }
    if (c == u'[' && (p_.at(i + 1) == u':' || p_.at(i + 1) == u'.' || p_.at(i + 1) == u'=')) {
        // A POSIX class such as [:alpha:], when its terminator comes before any "]".
        const char16_t t = p_.at(i + 1);
        // The scan stops at any "]" or backslash, so in "[:a]b:]" the "[" is not a POSIX class and
        // falls through as a plain character.
        for (std::size_t k = i + 2; k + 1 < p_.size() && p_.at(k) != u']' && p_.at(k) != u'\\';
             ++k) {
            if (p_.at(k) == t && p_.at(k + 1) == u']') {
                return {k + 2, Kind::Set};
            }
        }
    }
    if (c == u'-') {
        return {i + 1, Kind::Hyphen};
    }
    const char16_t next = p_.at(i + 1);
    // A high surrogate followed by a low one is one character of two units; min keeps the end
    // within the source.
    const bool pair = c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF;
    return {std::min(p_.size(), i + (pair ? 2 : 1)), Kind::Character};
}

// A "^" is escaped, since what stood before it may have been left out.
void ClassTranslation::writeAtom(std::size_t i, const Atom& atom) {
    // A Surrogate atom writes nothing, so a class made only of surrogates leaves the body empty
    // and translate turns it into kNothing.
    if (atom.kind == Kind::Hyphen) {
        out_.insert(u"\\-", i);
    } else if (atom.kind == Kind::Surrogate) {
        return;
    } else if (p_.at(i) == u'^') {
        out_.insert(u"\\^", i);
    } else if (atom.text) {
        out_.insert(*atom.text, i);
    } else if (atom.kind == Kind::Character && p_.at(i) == u'\\' && p_.at(i + 1) == u'v') {
        out_.insert(kVerticalTab, i);
    } else {
        out_.copy(i, atom.end);
    }
}

// For [\w-.] this writes \w, then \-, then the ".", so PCRE2 sees a literal hyphen; a.end is the
// source index of the "-" and b starts right after it.
void ClassTranslation::hyphenBesideClassEscape(std::size_t i, const Atom& a, const Atom& b) {
    writeAtom(i, a);
    out_.insert(u"\\-", a.end);
    writeAtom(a.end + 1, b);
}

// Either the range's characters beyond the surrogates, or an error for a range in the wrong
// order, as in JavaScript; a range of surrogates only is nothing.
void ClassTranslation::rangeWithSurrogateEnd(std::size_t i, const Atom& a, const Atom& b) {
    if (a.kind == Kind::Surrogate && b.kind == Kind::Surrogate && a.unit <= b.unit) {
        return;
    }
    if (a.kind == Kind::Surrogate) {
        out_.insert(codePointEscape(0xE000), i);
    } else {
        writeAtom(i, a);
    }
    // The "-" itself is copied and stays a range operator.
    out_.copy(a.end, a.end + 1);
    if (b.kind == Kind::Surrogate) {
        out_.insert(codePointEscape(0xD7FF), a.end + 1);
    } else {
        writeAtom(a.end + 1, b);
    }
}

void ClassTranslation::emptyClassFails(std::size_t classStart, std::size_t open, bool negated) {
    // Everything written since the class began goes, including "[" and any "^", before the single
    // replacement is inserted.
    out_.truncate(classStart);
    out_.insert(negated ? u"[^]" : kNothing, open);
}

std::size_t ClassTranslation::translate(std::size_t open, bool& unclosed) {
    const std::size_t classStart = out_.size();
    std::size_t j = open + 1;
    // A "^" right after "[" is copied with it, so only a later "^" reaches writeAtom, which
    // escapes it.
    const bool negated = p_.at(j) == u'^';
    if (negated) {
        ++j;
    }
    out_.copy(open, j);
    // If the writer's size is still bodyStart at the "]", the body wrote nothing.
    const std::size_t bodyStart = out_.size();
    // The first "]" ends the class, even right after "[", so "[]" is an empty class.
    while (j < p_.size() && p_.at(j) != u']') {
        const Atom a = atom(j);
        // A range needs a non-Opaque start, a "-" after it, and something other than "]" or the
        // end after that. In "[a-]" the "a" is written alone and the "-" becomes its own Hyphen
        // atom, escaped.
        if (a.kind != Kind::Opaque && p_.at(a.end) == u'-' && a.end + 1 < p_.size() &&
            p_.at(a.end + 1) != u']') {
            const Atom b = atom(a.end + 1);
            // If the end is Opaque, no range forms: a is written alone and the "-" is read next as
            // a Hyphen atom.
            if (b.kind != Kind::Opaque) {
                if (a.kind == Kind::Set || b.kind == Kind::Set) {
                    hyphenBesideClassEscape(j, a, b);
                } else if (a.kind == Kind::Surrogate || b.kind == Kind::Surrogate) {
                    rangeWithSurrogateEnd(j, a, b);
                } else {
                    writeAtom(j, a);
                    out_.copy(a.end, a.end + 1);
                    writeAtom(a.end + 1, b);
                }
                j = b.end;
                continue;
            }
        }
        writeAtom(j, a);
        j = a.end;
    }
    unclosed = j >= p_.size();
    // Only a class that reached its "]" is replaced when empty: "[]" becomes kNothing and "[^]"
    // becomes "[^]" again.
    if (p_.at(j) == u']' && out_.size() == bodyStart) {
        emptyClassFails(classStart, open, negated);
    } else {
        out_.copy(j, j + 1);
    }
    // min keeps the returned index at the source size when the class was unclosed.
    return std::min(p_.size(), j + 1);
}
