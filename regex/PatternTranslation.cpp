#include "PatternTranslation.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "ClassTranslation.h"
#include "EscapeRewrites.h"
#include "GroupRenaming.h"
#include "PatternScanner.h"
#include "PatternWriter.h"

namespace {

constexpr std::u16string_view kNotInsideCrLf = u"(?!(?<=\\r)\\n)";
constexpr std::u16string_view kSuffix = u"(?:\\r){0}";

// One reading of the source: the outer syntax (anchors, groups, escapes outside a class, extended
// mode) here, the rest in the units it calls.
class Translator {
public:
    Translator(std::u16string_view source, GroupRenaming groups)
        : p_(source), groups_(std::move(groups)), escapes_(p_, groups_), out_(source) {}

    PatternTranslation run();

    // After run(): the capture groups it found, and whether the reading of an escape depended on
    // the groups given to the constructor.
    const GroupRenaming& found() const { return found_; }
    bool askedGroups() const { return escapes_.askedGroups(); }

private:
    void anchorOutsideCrLf();
    void translateEscape();
    void quotedText();
    void wrapQuantifiedReference(std::size_t i, std::u16string_view text);
    void openGroup();
    void closeGroup();
    void renamedGroup(const GroupHeader& header);
    void crLfSuffix();

    PatternScanner p_;
    GroupRenaming groups_;
    EscapeRewrites escapes_;
    PatternWriter out_;
    GroupRenaming found_;
    PatternTranslation result_;
    std::size_t i_ = 0;
    bool extended_ = false;
    std::vector<bool> outerExtended_;        // extended_ outside each open group
    std::vector<std::uint32_t> openGroups_;  // the source index of each open group's "("
    bool quoting_ = false;                   // the source ends inside \Q
    bool endsInBackslash_ = false;
};

// "^" and "$" (unless quantified) never match between the CR and the LF of a CR LF.
void Translator::anchorOutsideCrLf() {
    out_.copy(i_, i_ + 1);
    if (!p_.quantifierFollows(i_ + 1, extended_)) {
        out_.insert(kNotInsideCrLf, i_);
    }
    ++i_;
}

// \Q...\E is copied as it is; a \Q without \E quotes to the end, where crLfSuffix closes it.
void Translator::quotedText() {
    const std::size_t i = i_;
    const std::size_t end = p_.source().find(u"\\E", i + 2);
    quoting_ = end == std::u16string_view::npos;
    i_ = quoting_ ? p_.size() : end + 2;
    out_.copy(i, i_);
}

// A quantified back reference is wrapped in a group, since PCRE2's JIT-compiled code never
// matches \1+ or \1{2,} when group 1 took no part. Writes text (the reference as it reads) for
// the escape at i..i_.
void Translator::wrapQuantifiedReference(std::size_t i, std::u16string_view text) {
    out_.insert(u"(?:", i);
    if (text.empty()) {
        out_.copy(i, i_);
    } else {
        out_.insert(text, i);
    }
    out_.insert(u")", i_);
}

void Translator::translateEscape() {
    const std::size_t i = i_;
    if (p_.at(i + 1) == u'Q') {
        quotedText();
        return;
    }
    if (const std::optional<EscapeRewrite> rewrite = escapes_.rewrite(i, false)) {
        i_ = rewrite->end;
        if (rewrite->reference && p_.quantifierFollows(i_, extended_)) {
            wrapQuantifiedReference(i, rewrite->text);
        } else {
            out_.insert(rewrite->text, i);
        }
        return;
    }
    i_ = p_.escapeEnd(i);
    endsInBackslash_ = i + 1 == p_.size();
    if (p_.at(i + 1) == u'v') {
        out_.insert(kVerticalTab, i);
    } else if (p_.isBackReference(i, i_) && p_.quantifierFollows(i_, extended_)) {
        wrapQuantifiedReference(i, {});
    } else {
        out_.copy(i, i_);
    }
}

// Writes a named group's header up to its name's end, with the name that stands for a refused
// one.
void Translator::renamedGroup(const GroupHeader& header) {
    const std::u16string_view name =
        p_.source().substr(header.nameStart, header.nameEnd - header.nameStart);
    found_.named = true;
    found_.names.emplace_back(name);
    if (const std::u16string* replacement = groups_.replacement(name)) {
        out_.copy(i_, header.nameStart);
        out_.insert(*replacement, header.nameStart);
        i_ = header.nameEnd;
    }
}

void Translator::openGroup() {
    const std::size_t open = i_;
    const GroupHeader header = p_.groupHeader(open, extended_);
    using Kind = GroupHeader::Kind;
    if (header.kind == Kind::Named) {
        renamedGroup(header);
    }
    out_.copy(i_, header.end);
    i_ = header.end;
    switch (header.kind) {
        case Kind::Atom:
            return;
        case Kind::Options:
            extended_ = header.extended;
            return;
        case Kind::Capture:
        case Kind::Named:
            ++found_.captures;
            outerExtended_.push_back(extended_);
            break;
        case Kind::Group:
            outerExtended_.push_back(extended_);
            extended_ = header.extended;
            break;
    }
    openGroups_.push_back(static_cast<std::uint32_t>(open));
}

void Translator::closeGroup() {
    out_.copy(i_, i_ + 1);
    ++i_;
    if (!outerExtended_.empty()) {
        extended_ = outerExtended_.back();
        outerExtended_.pop_back();
        openGroups_.pop_back();
    }
}

// The suffix, which matches nothing, makes the pattern mention CR, so that PCRE2 no longer skips
// the LF of a CR LF after a failed attempt at its CR. A lone backslash at the end is an error
// the suffix would hide.
void Translator::crLfSuffix() {
    const std::size_t n = p_.size();
    result_.suffixStart = out_.size();
    if (!endsInBackslash_) {
        if (quoting_) {
            out_.insert(u"\\E", n);
        }
        if (extended_) {
            out_.insert(u"\n", n);  // ends a comment
        }
        out_.insert(kSuffix, n);
    }
}

PatternTranslation Translator::run() {
    const std::size_t n = p_.size();
    ClassTranslation classes(p_, escapes_, out_);
    while (i_ < n) {
        const char16_t c = p_.at(i_);
        if (extended_ && (isPatternSpace(c) || c == u'#')) {
            const std::size_t end = std::max(p_.skipExtendedSpace(i_, true), i_ + 1);
            out_.copy(i_, end);
            i_ = end;
            continue;
        }
        switch (c) {
            case u'\\':
                translateEscape();
                break;
            case u'[': {
                const std::size_t open = i_;
                bool unclosed = false;
                i_ = classes.translate(open, unclosed);
                if (unclosed) {
                    result_.unclosedClass = open;
                }
                break;
            }
            case u'(':
                openGroup();
                break;
            case u')':
                closeGroup();
                break;
            case u'^':
            case u'$':
                anchorOutsideCrLf();
                break;
            default:
                out_.copy(i_, i_ + 1);
                ++i_;
                break;
        }
    }
    crLfSuffix();
    out_.origin().push_back(static_cast<std::uint32_t>(n));
    result_.pattern = std::move(out_.pattern());
    result_.origin = std::move(out_.origin());
    result_.endsInBackslash = endsInBackslash_;
    result_.unclosedGroups = std::move(openGroups_);
    return std::move(result_);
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
    GroupRenaming groups = first.found();
    const bool renamed = groups.renameRefusedNames();
    if (!first.askedGroups() && !renamed) {
        return translation;
    }
    std::vector<std::pair<std::u16string, std::u16string>> renamedGroups = groups.renamed;
    translation = Translator(source, std::move(groups)).run();
    translation.renamedGroups = std::move(renamedGroups);
    return translation;
}
