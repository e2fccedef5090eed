#include "SnippetGenerator.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "CodePage.h"
#include "QuoteMarker.h"
#include "TextOps.h"

namespace {

// The templates are kept here in UTF-8 and converted to code page 936 once. Every line ends with
// CR LF, the last one included; "＝" and "＋" are the full-width signs the generated code needs.
constexpr std::string_view kSingleLineTemplate =
    ".版本 2\r\n"
    "\r\n"
    ".子程序 正则匹配, , , 此代码由Ravok正则生成\r\n"
    ".局部变量 被搜索的文本, 文本型\r\n"
    ".局部变量 正则, 正则表达式类, , , jy模块的正则表达式类\r\n"
    ".局部变量 i, 整数型, , , 计次变量\r\n"
    "\r\n"
    "被搜索的文本 ＝ <被搜索的文本>\r\n"
    "正则.创建 (正则表达式文本, 被搜索的文本, 是否区分大小写, 真, 真, 是否替换引号)\r\n"
    ".计次循环首 (正则.取匹配数量 (), i)\r\n"
    "    输出调试文本 (到文本 (i) ＋ 正则.取子匹配文本 (i, 1, ))\r\n"
    ".计次循环尾 ()\r\n";

// Used when the source text has more than one line: the searched text is left for the user to
// supply instead of being declared as a local.
constexpr std::string_view kMultiLineTemplate =
    ".版本 2\r\n"
    "\r\n"
    ".子程序 正则匹配, , , 此代码由Ravok正则生成\r\n"
    ".局部变量 正则, 正则表达式类, , , 正则表达式类\r\n"
    ".局部变量 i, 整数型, , , 计次变量\r\n"
    "\r\n"
    "正则.创建 (正则表达式文本, 被搜索的文本, 是否区分大小写, 真, 真, 是否替换引号)\r\n"
    ".计次循环首 (正则.取匹配数量 (), i)\r\n"
    "    输出调试文本 (到文本 (i) ＋ 正则.取子匹配文本 (i, 1, ))\r\n"
    ".计次循环尾 ()\r\n";

struct Words {
    Text singleLineTemplate = utf8ToText(kSingleLineTemplate);
    Text multiLineTemplate = utf8ToText(kMultiLineTemplate);
    Text patternPlaceholder = utf8ToText("正则表达式文本");
    Text replaceQuotesPlaceholder = utf8ToText("是否替换引号");
    Text caseSensitivePlaceholder = utf8ToText("是否区分大小写");
    Text quoteMarker = Text(kQuoteMarker);
    Text trueWord = boolToText(true);
    Text falseWord = boolToText(false);
};

const Words& words() {
    static const Words instance;
    return instance;
}

}  // namespace

GeneratedSnippet generateSnippet(const Text& source, const Text& pattern, bool caseSensitive) {
    const Words& w = words();
    const Text quote("\"");

    GeneratedSnippet result;
    result.quoteFound = findText(pattern, quote) != -1;
    result.pattern = result.quoteFound
                         ? replaceText(pattern, quote, w.quoteMarker, 1, std::nullopt, true)
                         : pattern;

    const Text& snippetTemplate =
        findText(source, Text("\r\n")) != -1 ? w.multiLineTemplate : w.singleLineTemplate;
    const Text quotedPattern = joinText(quote, result.pattern, quote);

    // The pattern goes in by the last pass. Because replaceText never scans what it has just
    // inserted, placeholder names typed into the pattern reach the snippet as the user wrote
    // them; an earlier pass would have replaced them too. The option values put in before are
    // only "真" or "假", which the pattern placeholder cannot match.
    result.code =
        replaceMany(snippetTemplate, std::nullopt, std::nullopt, false, w.replaceQuotesPlaceholder,
                    result.quoteFound ? w.trueWord : w.falseWord, w.caseSensitivePlaceholder,
                    boolToText(caseSensitive), w.patternPlaceholder, quotedPattern);
    return result;
}

Text replaceMany(const Text& text, std::optional<int> count, std::optional<int> start,
                 bool caseSensitive, const Text& old1, const Text& new1, const Text& old2,
                 const Text& new2, const Text& old3, const Text& new3, const Text& old4,
                 const Text& new4, const Text& old5, const Text& new5) {
    const int from = std::max(start.value_or(1), 1);
    const std::array<std::pair<const Text*, const Text*>, 5> pairs{{
        {&old1, &new1},
        {&old2, &new2},
        {&old3, &new3},
        {&old4, &new4},
        {&old5, &new5},
    }};

    Text result = text;
    for (const auto& [old, replacement] : pairs) {
        if (old->empty()) {
            continue;
        }
        result = replaceText(result, *old, *replacement, from, count, caseSensitive);
    }
    return result;
}
