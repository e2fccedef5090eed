#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "MatchCollection.h"
#include "RegexEngine.h"
#include "RegexFailure.h"
#include "Text.h"

// The regex class over PCRE2 (16-bit, JIT). 创建 compiles a pattern and executes it over a text;
// the other operations read the resulting match collection. Failures show only in results (false,
// 0, the empty text); nothing throws and nothing is shown to the user.
//
// Dialect: JavaScript-style escapes; "." matches anything but CR and LF; with 是否多行, "^" and "$"
// match at every line start and end (CR LF counts as one line break); zero-length matches advance
// by one UTF-16 unit as in JavaScript's global exec. Positions are UTF-16 indexes of the subject.
// The README lists where the dialect still differs from JavaScript.
//
// An instance belongs to the thread that constructs it; a copy shares the engine object and the
// match collection and may be handed to another thread.
class 正则表达式类 {
public:
    正则表达式类();
    ~正则表达式类();
    正则表达式类(const 正则表达式类& other);
    正则表达式类& operator=(const 正则表达式类& other);

    // Compiles 正则表达式文本 (with every "#引号" turned into a double quote when 是否替换引号 is
    // true) and executes it over 被搜索的文本. Omitted options: case-insensitive, multiline,
    // global, no quote marker. True when the execution produced a match collection, also an empty
    // one.
    bool 创建(const Text& 正则表达式文本, const Text& 被搜索的文本,
              std::optional<bool> 是否区分大小写 = std::nullopt,
              std::optional<bool> 是否多行 = std::nullopt,
              std::optional<bool> 是否全局 = std::nullopt,
              std::optional<bool> 是否替换引号 = std::nullopt);
    // The same over a text already in UTF-16, shared rather than copied: the text stands for the
    // code-page text it converts to (each unit one character, as utf16ThroughCodePage gives), and
    // positions count bytes of that text, which is made only when a position is asked for.
    // REQUIRES: 被搜索的文本 is not null.
    bool 创建(const Text& 正则表达式文本, std::shared_ptr<const std::u16string> 被搜索的文本,
              std::optional<bool> 是否区分大小写 = std::nullopt,
              std::optional<bool> 是否多行 = std::nullopt,
              std::optional<bool> 是否全局 = std::nullopt,
              std::optional<bool> 是否替换引号 = std::nullopt);

    // The pattern given to the engine by the last 创建 (after the quote step); empty before any.
    Text 取正则文本() const;

    // The subject of the last 创建 with every listed match replaced by 替换文本, expanded as
    // JavaScript does (see ReplacementTemplate). Empty when there is no collection.
    Text 替换(const Text& 替换文本) const;

    // Number of matches; 0 when there is no collection.
    int 取匹配数量() const;

    // Text of match 匹配索引 (1-based); empty when out of range or without a collection. When 位置
    // is given it receives the 0-based byte offset of that text in 被搜索的文本, or -1 when empty.
    Text 取匹配文本(int 匹配索引, int* 位置 = nullptr) const;

    // Text of capture group 子匹配索引 (1-based) of match 匹配索引 (1-based); empty for a group
    // that took no part, a number out of range, or without a collection. 位置 as for 取匹配文本 (-1
    // for an empty result).
    Text 取子匹配文本(int 匹配索引, int 子匹配索引, int* 位置 = nullptr) const;

    // Number of capture groups, read from the first match; 0 when there is no match.
    int 取子匹配数量() const;

    // Beyond the object model: the reason of the last failure, the shared match collection (null
    // when there is none), and a stop token that makes a running 创建 give up (Kind::Cancelled):
    // the engine's work ends within milliseconds of the request whatever the text (the conversion
    // of the subject before it is not interrupted), and within about 0.3 s for a pattern near the
    // engine's size limit (see RegexEngine); the token may be triggered from any thread.
    const RegexFailure& lastFailure() const { return failure_; }
    // The named groups of the pattern of the last 创建; empty when it has none or did not compile.
    const std::vector<RegexEngine::NamedGroup>& groupNames() const;
    std::shared_ptr<const MatchCollection> matches() const { return matches_; }
    void setStopToken(std::stop_token token) { stop_ = std::move(token); }

private:
    // Per-thread set-up and tear-down around an instance's life on its thread. PCRE2 needs
    // neither, so both do nothing; they keep the place for an engine that would.
    static void enterThread() {}
    static void leaveThread() {}

    // 搜索文本; after the UTF-16 form of 创建, made from the shared text on the first call.
    const Text& subjectText() const;

    std::shared_ptr<const RegexEngine> engine_;       // 正则对象: null before the first 创建
    std::shared_ptr<const MatchCollection> matches_;  // 匹配集合: null when execution failed
    mutable Text subject_;                            // 搜索文本, see subjectText()
    mutable bool subjectPending_ = false;
    RegexFailure failure_;
    std::stop_token stop_;
    // Byte offset in subject_ of every 1024th UTF-16 unit, built on the first position request.
    mutable std::vector<std::size_t> byteIndex_;
};
