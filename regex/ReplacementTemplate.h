#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RegexEngine.h"

// A replacement text read the way JavaScript's String.prototype.replace reads it, once for a
// pattern's groups, then expanded for each match. Pure; any thread.
//
// Left to right, the first rule that fits takes its part of the text:
// - "$$" is "$"; "$&" is the match; "$`" the text before it; "$'" the text after it;
// - "$" and two digits is that group when the number is 1 to the group count; otherwise "$" and
//   the first digit alone is read as below, and the second digit is text;
// - "$" and one digit is that group when it is 1 to the group count, else the two characters
//   stay as they are ("$0" always stays; so does "$00");
// - "$<": without named groups in the pattern, or without a ">" anywhere after it, the two
//   characters stay as they are; otherwise everything up to the first ">" names a group and the
//   whole "$<...>" is that group's text, or nothing for a name no group has;
// - any other "$", a lone one at the end included, is text.
// A group that took no part in the match gives the empty text.
class ReplacementTemplate {
public:
    ReplacementTemplate() = default;
    // names: the pattern's named groups (empty when it has none), numbered 1 to groupCount.
    ReplacementTemplate(std::u16string_view replacement, int groupCount,
                        const std::vector<RegexEngine::NamedGroup>& names);

    // Whether the expansion depends on the match at all.
    bool isLiteral() const { return literalOnly_; }

    // Hands the expansion to sink(std::u16string_view), part by part. match must offer
    // group(int g) (0 for the whole match; the empty view for a group that took no part),
    // before() and after(), each giving a std::u16string_view.
    template <class Match, class Sink>
    void expand(const Match& match, Sink&& sink) const {
        for (const Piece& p : pieces_) {
            switch (p.kind) {
                case Kind::Text:
                    sink(std::u16string_view(text_).substr(p.start, p.length));
                    break;
                case Kind::Group:
                    sink(match.group(static_cast<int>(p.start)));
                    break;
                case Kind::Before:
                    sink(match.before());
                    break;
                case Kind::After:
                    sink(match.after());
                    break;
            }
        }
    }

private:
    enum class Kind : std::uint8_t { Text, Group, Before, After };
    struct Piece {
        Kind kind;
        std::uint32_t start;   // Text: where it begins in text_; Group: the group number
        std::uint32_t length;  // Text only
    };

    void addText(std::u16string_view s);
    void add(Kind kind, std::uint32_t group = 0);

    std::u16string text_;  // the literal parts, one after another
    std::vector<Piece> pieces_;
    bool literalOnly_ = true;
};
