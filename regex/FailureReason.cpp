/*
 * Turns a PCRE2 compile failure into text for the user. chineseCompileReason looks a code up in a
 * sorted table, and failureExcerpt cuts a window of the pattern around the failing unit and marks
 * the place. The window is counted in characters, not units, so it never splits a surrogate pair
 * or a CR LF. Each line break is shown as one mark, so the excerpt stays on one line.
 */
#include "FailureReason.h"

#include <algorithm>
#include <iterator>

namespace {

struct Reason {
    int code;
    std::u16string_view text;
};

// By code, ascending. PCRE2's messages for the codes left out are internal or concern options
// and builds this tool never uses.
constexpr Reason kReasons[] = {
    {101, u"模式以单独的反斜杠 \\ 结尾"},
    {102, u"模式以 \\c 结尾，后面缺少字符"},
    {103, u"反斜杠 \\ 后面是无法识别的字符"},
    {104, u"{} 量词中的数字顺序颠倒（最小值大于最大值）"},
    {105, u"{} 量词中的数字太大"},
    {106, u"字符类缺少结尾的 ]"},
    {107, u"这个转义序列不能用在字符类中"},
    {108, u"字符类中的范围顺序颠倒"},
    {109, u"量词前面没有可以重复的内容"},
    {111, u"(? 或 (?- 后面是无法识别的字符"},
    {112, u"POSIX 命名类只能用在字符类之中，例如 [[:alpha:]]"},
    {113, u"不支持 POSIX 排序元素"},
    {114, u"缺少右括号 )"},
    {115, u"引用了不存在的分组"},
    {118, u"(?# 注释缺少结尾的 )"},
    {119, u"括号嵌套太深"},
    {120,
     u"正则表达式太大：编译结果超出上限 65536 个 16 位单元，"
     u"约合 3 万个字面字符（例如约 3500 个 8 字母关键词用 | 连接）"},
    {121, u"内存不足"},
    {122, u"多余的右括号 )"},
    {124, u"条件分组的条件缺少右括号 )"},
    {125, u"后行断言的长度不固定"},
    {126, u"不允许相对编号 0"},
    {127, u"条件分组含有两个以上的分支"},
    {128, u"(?( 后面应是断言"},
    {129, u"(?+ 或 (?- 后面应是数字"},
    {130, u"未知的 POSIX 类名"},
    {133, u"括号嵌套太深"},
    {134, u"\\x{} 或 \\o{} 中的字符编码太大"},
    {135, u"后行断言太复杂"},
    {136, u"后行断言中不能使用 \\C"},
    {137, u"不支持 \\F、\\L、\\l、\\N{name} 和 \\U"},
    {138, u"(?C 后面的数字大于 255"},
    {139, u"(?C 缺少右括号 )"},
    {140, u"(*VERB) 名称中有无效的转义序列"},
    {141, u"(?P 后面是无法识别的字符"},
    {142, u"分组名称有语法错误（可能缺少结尾符号）"},
    {143, u"两个命名分组同名"},
    {144, u"分组名称不能以数字开头"},
    {146, u"\\P 或 \\p 序列的格式错误"},
    {147, u"\\P 或 \\p 后面是未知的属性"},
    {148, u"分组名称太长（最多 32 个字符）"},
    {149, u"命名分组太多（最多 10000 个）"},
    {150, u"字符类中的范围无效"},
    {154, u"DEFINE 分组含有一个以上的分支"},
    {155, u"\\o 后面缺少左花括号 {"},
    {157, u"\\g 后面应是用括号或引号括起的名称或编号，或者一个数字"},
    {158, u"(?R 后面必须是右括号 )"},
    {160, u"(*VERB) 无法识别或格式错误"},
    {161, u"分组编号太大"},
    {162, u"此处应是分组名称"},
    {164, u"\\o{} 中有非八进制字符（可能缺少右花括号 }）"},
    {165, u"同一编号的分组不能有不同的名称"},
    {166, u"(*MARK) 必须有参数"},
    {167, u"\\x{} 中有非十六进制字符（可能缺少右花括号 }）"},
    {168, u"\\c 后面必须是可打印的 ASCII 字符"},
    {169, u"\\k 后面应是用括号或引号括起的名称"},
    {171, u"字符类中不支持 \\N"},
    {172, u"标注 (?C 的字符串太长"},
    {173, u"不允许的 Unicode 码位（D800 到 DFFF 之间）"},
    {176, u"(*MARK)、(*PRUNE)、(*SKIP) 或 (*THEN) 的名称太长"},
    {177, u"\\u 序列中的字符编码太大"},
    {178, u"\\x{}、\\o{} 或 \\N{U+} 中缺少数字"},
    {179, u"(?(VERSION 条件有语法错误或数字太大"},
    {181, u"带字符串参数的标注 (?C 缺少结尾的分隔符"},
    {182, u"(?C 后面是无法识别的字符串分隔符"},
    {184, u"(?|、(?J: 或 (?x: 括号嵌套太深"},
    {186, u"正则表达式太复杂"},
    {187, u"后行断言太长"},
    {194, u"选项设置中的连字符 - 无效"},
    {195, u"无法识别的 (*字母断言)"},
    {197, u"捕获分组太多（最多 65535 个）"},
    {198, u"(?( 后面应是原子断言"},
    {199, u"环视断言中不能使用 \\K"},
};

// The binary search in chineseCompileReason depends on this order, so an entry added out of place
// fails the build rather than the lookup.
static_assert(std::is_sorted(std::begin(kReasons), std::end(kReasons),
                             [](const Reason& a, const Reason& b) { return a.code < b.code; }));

// Counted in characters on each side of the place, not in UTF-16 units.
constexpr std::size_t kExcerptCharacters = 10;

bool isLineBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}

// Appends pattern[from, to) with every line break as "↵".
void appendShown(std::u16string& out, std::u16string_view pattern, std::size_t from,
                 std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        if (!isLineBreak(pattern[i])) {
            out += pattern[i];
        } else if (pattern[i] == u'\n' || i + 1 == pattern.size() || pattern[i + 1] != u'\n') {
            out += u'↵';
        }
    }
}

// Whether a character ends at i, going back: not between CR and LF nor inside a surrogate pair.
bool characterBoundary(std::u16string_view s, std::size_t i) {
    if (i == 0 || i >= s.size()) {
        return true;
    }
    // 0 and the end are always boundaries; any other index is one unless it lies between a CR and
    // its LF or between a high and a low surrogate.
    return !(s[i - 1] == u'\r' && s[i] == u'\n') &&
           !(s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF && s[i] >= 0xDC00 && s[i] <= 0xDFFF);
}

}  // namespace

std::u16string_view chineseCompileReason(int code) {
    // lower_bound finds the first entry not below code, and only an exact match gives text, so
    // code 110, which the table skips, yields empty.
    const auto it = std::lower_bound(std::begin(kReasons), std::end(kReasons), code,
                                     [](const Reason& r, int c) { return r.code < c; });
    return it != std::end(kReasons) && it->code == code ? it->text : std::u16string_view();
}

std::u16string failureExcerpt(std::u16string_view pattern, std::size_t place) {
    // A place past the end is clamped, so the marker then ends the excerpt.
    place = std::min(place, pattern.size());
    std::size_t begin = place;
    // Each step moves back at least one unit and keeps going until it reaches a boundary, so a
    // pair or a CR LF counts as one of the ten.
    for (std::size_t n = 0; n < kExcerptCharacters && begin > 0; ++n) {
        do {
            --begin;
        } while (!characterBoundary(pattern, begin));
    }
    std::size_t end = place;
    for (std::size_t n = 0; n < kExcerptCharacters && end < pattern.size(); ++n) {
        do {
            ++end;
        } while (!characterBoundary(pattern, end));
    }
    std::u16string out;
    // An ellipsis appears only on a side where pattern text was left out.
    if (begin > 0) {
        out += u'…';
    }
    appendShown(out, pattern, begin, place);
    out += u"【此处】";
    appendShown(out, pattern, place, end);
    if (end < pattern.size()) {
        out += u'…';
    }
    return out;
}
