#include "RegexClass.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "CodePage.h"
#include "FailureReason.h"
#include "QuoteMarker.h"
#include "RegexEngine.h"
#include "ReplacementTemplate.h"
#include "TextOps.h"

namespace {

constexpr std::size_t kByteIndexStep = 1024;

// Whether textToUtf16 reads the byte b (0x80 or more) as a character by itself rather than as the
// lead byte of a pair. Asked of textToUtf16 itself, so that the byte offsets below follow it.
bool isSingleByteCharacter(unsigned char b) {
    static const std::array<bool, 0x80> table = [] {
        std::array<bool, 0x80> singles{};
        for (unsigned c = 0x80; c <= 0xFF; ++c) {
            const char byte = static_cast<char>(c);
            singles[c - 0x80] = textToUtf16(Text(std::string_view(&byte, 1))) != u"?";
        }
        return singles;
    }();
    return table[b - 0x80];
}

// The number of bytes of the character at p, which textToUtf16 turns into exactly one unit.
std::size_t characterBytes(const Text& text, std::size_t p) {
    const unsigned char b = text.at(p);
    return b < 0x80 || p + 1 == text.size() || isSingleByteCharacter(b) ? 1 : 2;
}

// The byte offset in text of UTF-16 unit `unit` of its conversion, through an index of every
// kByteIndexStep-th unit (built on first use) so that a request walks at most one step.
std::size_t byteOffset(const Text& text, std::vector<std::size_t>& index, std::uint32_t unit) {
    if (index.empty()) {
        index.push_back(0);
        std::size_t units = 0;
        for (std::size_t p = 0; p < text.size();) {
            p += characterBytes(text, p);
            if (++units % kByteIndexStep == 0) {
                index.push_back(p);
            }
        }
    }
    const std::size_t step = std::min<std::size_t>(unit / kByteIndexStep, index.size() - 1);
    std::size_t p = index[step];
    for (std::size_t u = step * kByteIndexStep; u < unit && p < text.size(); ++u) {
        p += characterBytes(text, p);
    }
    return p;
}

// The text of group g (0: the whole match) of match number n (1-based), with its byte offset in
// subject into position when given (then subject is not null); the empty text and -1 when out of
// range, unset or empty.
Text spanText(const MatchCollection* matches, const Text* subject,
              std::vector<std::size_t>& byteIndex, int n, int g, int* position) {
    if (position != nullptr) {
        *position = -1;
    }
    if (matches == nullptr || n < 1 || n > matches->count() || g < 0 || g > matches->groupCount()) {
        return Text();
    }
    const int i = n - 1;
    if (!matches->isSet(i, g)) {
        return Text();
    }
    const std::uint32_t start = matches->start(i, g);
    const std::uint32_t end = matches->end(i, g);
    if (start >= end) {
        return Text();
    }
    if (position != nullptr) {
        *position = static_cast<int>(byteOffset(*subject, byteIndex, start));
    }
    return utf16ToText(std::u16string_view(*matches->subject()).substr(start, end - start));
}

// Sets position and excerpt of a compile failure, whose offset counts units of the pattern after
// the quote step, in the pattern as given (one unit per character of the code page), where each
// marker (when not empty) stands for the one unit it became.
void placeCompileFailure(RegexFailure& failure, std::u16string_view given,
                         std::u16string_view marker) {
    const auto offset = static_cast<std::size_t>(std::max(failure.offset, 0));
    std::size_t i = 0;
    std::size_t unit = 0;
    int characters = 0;
    while (unit < offset && i < given.size()) {
        if (!marker.empty() && given.substr(i, marker.size()) == marker) {
            i += marker.size();
            unit += 1;
            characters += static_cast<int>(marker.size());
        } else if (given[i] == u'\r' && i + 1 < given.size() && given[i + 1] == u'\n') {
            i += 2;
            unit += 2;
            characters += 1;
        } else {
            i += 1;
            unit += 1;
            characters += 1;
        }
    }
    failure.position = characters;
    failure.excerpt = failureExcerpt(given, i);
}

// Match i of matches as ReplacementTemplate::expand reads it, in the subject itself.
struct SubjectMatch {
    const MatchCollection& matches;
    int i;

    std::u16string_view group(int g) const {
        return matches.isSet(i, g)
                   ? std::u16string_view(*matches.subject())
                         .substr(matches.start(i, g), matches.end(i, g) - matches.start(i, g))
                   : std::u16string_view();
    }
    std::u16string_view before() const {
        return std::u16string_view(*matches.subject()).substr(0, matches.start(i, 0));
    }
    std::u16string_view after() const {
        return std::u16string_view(*matches.subject()).substr(matches.end(i, 0));
    }
};

}  // namespace

正则表达式类::正则表达式类() {
    enterThread();
}

正则表达式类::~正则表达式类() {
    engine_.reset();
    matches_.reset();
    subject_ = Text();
    leaveThread();
}

正则表达式类::正则表达式类(const 正则表达式类& other)
    : engine_(other.engine_),
      matches_(other.matches_),
      subject_(other.subject_),
      subjectPending_(other.subjectPending_),
      failure_(other.failure_),
      stop_(other.stop_),
      byteIndex_(other.byteIndex_) {
    enterThread();
}

正则表达式类& 正则表达式类::operator=(const 正则表达式类& other) = default;

bool 正则表达式类::创建(const Text& 正则表达式文本, const Text& 被搜索的文本,
                        std::optional<bool> 是否区分大小写, std::optional<bool> 是否多行,
                        std::optional<bool> 是否全局, std::optional<bool> 是否替换引号) {
    const bool created =
        创建(正则表达式文本, std::make_shared<const std::u16string>(textToUtf16(被搜索的文本)),
             是否区分大小写, 是否多行, 是否全局, 是否替换引号);
    // The text as given: bytes that the code page does not define read as '?' in UTF-16, so
    // converting back would not give the same byte positions.
    subject_ = 被搜索的文本;
    subjectPending_ = false;
    return created;
}

bool 正则表达式类::创建(const Text& 正则表达式文本,
                        std::shared_ptr<const std::u16string> 被搜索的文本,
                        std::optional<bool> 是否区分大小写, std::optional<bool> 是否多行,
                        std::optional<bool> 是否全局, std::optional<bool> 是否替换引号) {
    const RegexEngine::Options options{
        .ignoreCase = !是否区分大小写.value_or(false),
        .multiline = 是否多行.value_or(true),
        .global = 是否全局.value_or(true),
    };
    engine_.reset();
    matches_.reset();
    failure_ = RegexFailure();
    byteIndex_.clear();

    const Text pattern =
        是否替换引号.value_or(false)
            ? replaceText(正则表达式文本, Text(kQuoteMarker), Text("\""), 1, std::nullopt, true)
            : 正则表达式文本;
    subject_ = Text();
    subjectPending_ = true;
    engine_ = RegexEngine::compile(pattern, options, stop_, failure_);
    if (!engine_->valid()) {
        if (failure_.kind == RegexFailure::Kind::Compile) {
            placeCompileFailure(
                failure_, textToUtf16(正则表达式文本),
                是否替换引号.value_or(false) ? textToUtf16(Text(kQuoteMarker)) : std::u16string());
        }
        return false;
    }
    matches_ = engine_->execute(std::move(被搜索的文本), stop_, failure_);
    return matches_ != nullptr;
}

const Text& 正则表达式类::subjectText() const {
    if (subjectPending_ && matches_) {
        subject_ = utf16ToText(*matches_->subject());
        subjectPending_ = false;
    }
    return subject_;
}

Text 正则表达式类::取正则文本() const {
    return engine_ ? engine_->pattern : Text();
}

Text 正则表达式类::替换(const Text& 替换文本) const {
    if (!matches_) {
        return Text();
    }
    const std::u16string_view subject = *matches_->subject();
    const ReplacementTemplate replacement(textToUtf16(替换文本), matches_->groupCount(),
                                          engine_->groupNames);
    std::u16string out;
    out.reserve(subject.size());
    const auto append = [&out](std::u16string_view part) { out += part; };
    std::size_t copied = 0;
    for (int i = 0; i < matches_->count(); ++i) {
        out += subject.substr(copied, matches_->start(i, 0) - copied);
        replacement.expand(SubjectMatch{*matches_, i}, append);
        copied = matches_->end(i, 0);
    }
    out += subject.substr(copied);
    return utf16ToText(out);
}

const std::vector<RegexEngine::NamedGroup>& 正则表达式类::groupNames() const {
    static const std::vector<RegexEngine::NamedGroup> none;
    return engine_ ? engine_->groupNames : none;
}

int 正则表达式类::取匹配数量() const {
    return matches_ ? matches_->count() : 0;
}

Text 正则表达式类::取匹配文本(int 匹配索引, int* 位置) const {
    return spanText(matches_.get(), 位置 != nullptr ? &subjectText() : nullptr, byteIndex_,
                    匹配索引, 0, 位置);
}

Text 正则表达式类::取子匹配文本(int 匹配索引, int 子匹配索引, int* 位置) const {
    // Group 0 is the whole match, which is not a sub-match.
    return spanText(matches_.get(), 位置 != nullptr ? &subjectText() : nullptr, byteIndex_,
                    匹配索引, 子匹配索引 < 1 ? -1 : 子匹配索引, 位置);
}

int 正则表达式类::取子匹配数量() const {
    return matches_ && matches_->count() > 0 ? matches_->groupCount() : 0;
}
