/*
 * Turns a replacement text into pieces once: literal runs stored end to end in text_, and
 * references to a group or to the text before or after the match. Each recognised reference first
 * flushes the literal text pending since textStart; forms that are not recognised simply stay
 * inside that pending span.
 */
#include "ReplacementTemplate.h"

namespace {

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

ReplacementTemplate::ReplacementTemplate(std::u16string_view replacement, int groupCount,
                                         const std::vector<RegexEngine::NamedGroup>& names) {
    const std::size_t n = replacement.size();
    std::size_t textStart = 0;  // of the literal text not yet added
    // Captures textStart by reference, so each call flushes from wherever the last reference
    // ended.
    const auto flushTo = [&](std::size_t end) {
        addText(replacement.substr(textStart, end - textStart));
    };
    // Stops before the last character: a "$" there has no follower and is kept by the final flush.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (replacement[k] != u'$') {
            continue;
        }
        const char16_t next = replacement[k + 1];
        std::size_t end = k + 2;  // of the reference
        if (next == u'$') {
            flushTo(k);
            addText(u"$");
        } else if (next == u'&') {
            flushTo(k);
            add(Kind::Group, 0);
        } else if (next == u'`') {
            flushTo(k);
            add(Kind::Before);
        } else if (next == u'\'') {
            flushTo(k);
            add(Kind::After);
        } else if (isDigit(next)) {
            int number = next - u'0';
            // A second digit counts only when the two-digit number is a group: with 12 groups,
            // "$12" is group 12 but "$13" is group 1 and then the text "3".
            if (k + 2 < n && isDigit(replacement[k + 2]) &&
                number * 10 + (replacement[k + 2] - u'0') <= groupCount) {
                number = number * 10 + (replacement[k + 2] - u'0');
                end = k + 3;
            }
            if (number < 1 || number > groupCount) {
                // "$0", "$00" and a number beyond the groups stay as written.
                k = end - 1;
                // textStart is left as it was, so the skipped characters stay in the pending
                // literal.
                continue;
            }
            flushTo(k);
            add(Kind::Group, static_cast<std::uint32_t>(number));
        } else if (next == u'<' && !names.empty()) {
            const std::size_t close = replacement.find(u'>', k + 2);
            if (close == std::u16string_view::npos) {
                ++k;
                continue;
            }
            flushTo(k);
            const std::u16string_view name = replacement.substr(k + 2, close - k - 2);
            for (const RegexEngine::NamedGroup& g : names) {
                // A name that no group in range carries adds nothing, so the whole "$<...>" drops
                // out of the result.
                if (g.name == name && g.number >= 1 && g.number <= groupCount) {
                    add(Kind::Group, static_cast<std::uint32_t>(g.number));
                    break;
                }
            }
            end = close + 1;
        } else {
            continue;  // "$" followed by anything else is text, and so is what follows
        }
        textStart = end;
        k = end - 1;
    }
    flushTo(n);
}

void ReplacementTemplate::addText(std::u16string_view s) {
    if (s.empty()) {
        return;
    }
    // Merges with a preceding literal piece; this holds because text_ grows in the same order, so
    // the two runs are adjacent there.
    if (!pieces_.empty() && pieces_.back().kind == Kind::Text) {
        pieces_.back().length += static_cast<std::uint32_t>(s.size());
    } else {
        pieces_.push_back({Kind::Text, static_cast<std::uint32_t>(text_.size()),
                           static_cast<std::uint32_t>(s.size())});
    }
    text_ += s;
}

void ReplacementTemplate::add(Kind kind, std::uint32_t group) {
    pieces_.push_back({kind, group, 0});
    literalOnly_ = false;
}
