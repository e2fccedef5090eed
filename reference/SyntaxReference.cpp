/*
 * Holds the syntax reference: a fixed table of pattern pieces with category, opening and closing
 * text, explanation, example and action. applyPiece puts a piece into a pattern at its selection,
 * either inserting it, wrapping the selection or escaping it, and says where the caret goes.
 */
#include "SyntaxReference.h"

#include <algorithm>

#include "LiteralEscape.h"

namespace {

// Converts UTF-8 literals, the Chinese texts included, to QString; pieces insert unless told
// otherwise.
SyntaxPiece piece(const char* category, const char* open, const char* close,
                  const char* explanation, const char* example,
                  SyntaxPiece::Action action = SyntaxPiece::Action::Insert) {
    return {QString::fromUtf8(category),    QString::fromUtf8(open),    QString::fromUtf8(close),
            QString::fromUtf8(explanation), QString::fromUtf8(example), action};
}

}  // namespace

// A wrapping piece shows as its two halves around an ellipsis, for example "(?:…)"; any other
// piece shows its opening text alone.
QString SyntaxPiece::shown() const {
    return close.isEmpty() ? open : open + QStringLiteral("…") + close;
}

const std::vector<SyntaxPiece>& syntaxPieces() {
    // Built once on first use and kept in this order. In the C++ literals, "\\d" is the two
    // characters \d of the pattern.
    static const std::vector<SyntaxPiece> pieces = {
        // Characters.
        piece("字符", ".", "", "除换行（CR、LF）以外的任意一个字符", "a.c 匹配 abc、a中c"),
        piece("字符", "\\d", "", "一个数字 0-9", "\\d\\d 匹配 42"),
        piece("字符", "\\D", "", "一个非数字字符", "\\D 匹配 a、中"),
        piece("字符", "\\w", "", "一个字母、数字或下划线（ASCII）", "\\w+ 匹配 var_1"),
        piece("字符", "\\W", "", "一个非 \\w 字符", "\\W 匹配 -、中"),
        piece("字符", "\\s", "", "一个 ASCII 空白：空格、制表符、换行等", "a\\sb 匹配 a b"),
        piece("字符", "\\S", "", "一个非空白字符", "\\S+ 匹配 abc"),
        piece("字符", "\\t", "", "制表符", "a\\tb 匹配 a、Tab、b"),
        piece("字符", "\\r\\n", "", "回车换行：源文本中的一个换行", "a\\r\\nb 匹配两行 a、b"),
        piece("字符", "\\x41", "", "两位十六进制代码的字符", "\\x41 匹配 A"),
        piece("字符", "\\u4E2D", "", "四位十六进制 Unicode 代码的字符", "\\u4E2D 匹配 中"),
        piece("字符", "\\.", "", "反斜杠让特殊字符表示它自己", "1\\.5 匹配 1.5，不匹配 125"),
        // Classes.
        piece("字符类", "[", "]", "方括号中任意一个字符", "[abc] 匹配 a、b 或 c"),
        piece("字符类", "[^", "]", "不在方括号中的任意一个字符", "[^0-9] 匹配非数字"),
        piece("字符类", "[a-z]", "", "范围内的任意一个字符", "[a-z]+ 匹配 hello"),
        piece("字符类", "[\\u4E00-\\u9FA5]", "", "一个常用汉字", "[\\u4E00-\\u9FA5]+ 匹配 中文"),
        piece("字符类", "[[:alpha:]]", "", "POSIX 类（写在方括号中）：字母",
              "[[:digit:]]+ 匹配 2026"),
        // Anchors.
        piece("锚点", "^", "", "行首（每一行的开头）", "^a 匹配行首的 a"),
        piece("锚点", "$", "", "行尾（每一行的结尾）", "a$ 匹配行尾的 a"),
        piece("锚点", "\\b", "", "单词边界", "\\bcat\\b 匹配 cat，不匹配 cats"),
        piece("锚点", "\\B", "", "非单词边界", "\\Bcat 匹配 tomcat 中的 cat"),
        piece("锚点", "\\A", "", "整个文本的开头", "\\Aa 只匹配文本开头的 a"),
        piece("锚点", "\\z", "", "整个文本的结尾", "a\\z 只匹配文本结尾的 a"),
        // Groups.
        piece("分组", "(", ")", "捕获组：匹配的内容成为一个子匹配文本",
              "(\\d+)元 中 \\d+ 是子匹配文本1"),
        piece("分组", "(?:", ")", "非捕获组：只分组，不产生子匹配文本", "(?:ab)+ 匹配 abab"),
        piece("分组", "(?<name>", ")", "命名捕获组", "(?<year>\\d{4}) 匹配 2026"),
        piece("分组", "|", "", "或：匹配左边或右边", "猫|狗 匹配 猫 或 狗"),
        piece("分组", "(?>", ")", "原子组：进入后不再回溯", "(?>a+)b 匹配 aab"),
        // Look-around.
        piece("环视", "(?=", ")", "正向先行断言：后面紧跟着它", "\\d+(?=元) 匹配 5元 中的 5"),
        piece("环视", "(?!", ")", "负向先行断言：后面不跟着它", "\\d+(?!元) 匹配 5个 中的 5"),
        piece("环视", "(?<=", ")", "正向后行断言：前面紧挨着它（长度须固定）",
              "(?<=￥)\\d+ 匹配 ￥8 中的 8"),
        piece("环视", "(?<!", ")", "负向后行断言：前面不是它（长度须固定）",
              "(?<!-)\\d+ 不匹配 -3 中的 3"),
        // Quantifiers.
        piece("量词（贪婪）", "*", "", "0 次或多次，尽量多", "ab* 匹配 a、abbb"),
        piece("量词（贪婪）", "+", "", "1 次或多次，尽量多", "ab+ 匹配 ab、abbb"),
        piece("量词（贪婪）", "?", "", "0 次或 1 次", "colou?r 匹配 color、colour"),
        piece("量词（贪婪）", "{2}", "", "正好 n 次", "\\d{2} 匹配 42"),
        piece("量词（贪婪）", "{2,}", "", "至少 n 次", "\\d{2,} 匹配 2026"),
        piece("量词（贪婪）", "{2,5}", "", "n 到 m 次", "\\d{2,5} 匹配 123"),
        piece("量词（懒惰）", "*?", "", "0 次或多次，尽量少", "<.*?> 在 <a><b> 中匹配 <a>"),
        piece("量词（懒惰）", "+?", "", "1 次或多次，尽量少", "\\d+? 在 123 中匹配 1"),
        piece("量词（懒惰）", "??", "", "0 次或 1 次，尽量少", "ab?? 在 ab 中匹配 a"),
        piece("量词（懒惰）", "{2,5}?", "", "n 到 m 次，尽量少", "\\d{2,5}? 在 123 中匹配 12"),
        piece("量词（占有）", "*+", "", "0 次或多次，尽量多且不回溯", "a*+a 不匹配 aaa"),
        piece("量词（占有）", "++", "", "1 次或多次，尽量多且不回溯", "\\d++\\d 不匹配 123"),
        piece("量词（占有）", "?+", "", "0 次或 1 次，不回溯", "a?+a 不匹配 a"),
        // Back references.
        piece("反向引用", "\\1", "", "第 1 个捕获组匹配到的文本", "(\\w)\\1 匹配 aa、中中"),
        piece("反向引用", "\\k<name>", "", "命名捕获组匹配到的文本", "(?<c>\\w)\\k<c> 匹配 bb"),
        // Options and flags.
        piece("选项与标志", "(?i)", "", "忽略大小写（i）：不勾选\"区分大小写\"时整个模式都是如此",
              "(?i)abc 匹配 ABC"),
        piece("选项与标志", "(?-i)", "", "区分大小写：勾选\"区分大小写\"时整个模式都是如此",
              "(?-i)abc 不匹配 ABC"),
        piece("选项与标志", "#引号", "", "勾选\"替换引号\"时，模式中的 #引号 表示一个双引号",
              "a#引号b 匹配 a\"b"),
        piece("选项与标志", "(?s)", "", "点号也匹配换行（s）；平时不匹配",
              "(?s)a.*b 跨行匹配 a 到 b"),
        piece("选项与标志", "(?x)", "", "扩展模式（x）：忽略空白，# 之后为注释",
              "(?x) a b # 注释 匹配 ab"),
        piece("选项与标志", "(?m)", "", "多行（m）：^ 和 $ 在每一行起止处匹配，总是开启",
              "^\\d 匹配每一行开头的数字"),
        piece("选项与标志", "(?#", ")", "注释：不参与匹配", "a(?#说明)b 匹配 ab"),
        // The literal.
        piece("字面文本", "", "", "把模式编辑框中选中的文字转为字面文本：每个特殊字符前加 \\",
              "选中 [a] 后得到 \\[a\\]", SyntaxPiece::Action::EscapeSelection),
    };
    return pieces;
}

std::optional<PieceResult> applyPiece(const SyntaxPiece& piece, const QString& pattern, int start,
                                      int end) {
    // Clamping and swapping accept any selection, reversed or out of range. For example, start 9
    // and end 2 in a five-unit pattern become 2 and 5.
    const auto size = static_cast<int>(pattern.size());
    start = std::clamp(start, 0, size);
    end = std::clamp(end, 0, size);
    if (start > end) {
        std::swap(start, end);
    }
    const QString selected = pattern.mid(start, end - start);
    PieceResult result;
    if (piece.action == SyntaxPiece::Action::EscapeSelection) {
        // With nothing selected there is nothing to escape, so no result is given.
        if (selected.isEmpty()) {
            return std::nullopt;
        }
        const QString literal = escapeLiteral(selected);
        // The escaped text replaces the selection and stays selected. For example, pattern "x[a]y"
        // with 1..4 selected gives "x\[a\]y", selection start 1, length 5.
        result.pattern = pattern.left(start) + literal + pattern.mid(end);
        result.selectionStart = start;
        result.selectionLength = static_cast<int>(literal.size());
        return result;
    }
    // A piece without a closing part replaces the selection; a wrapping piece keeps it between its
    // halves.
    const QString inner = piece.close.isEmpty() ? QString() : selected;
    result.pattern = pattern.left(start) + piece.open + inner + piece.close + pattern.mid(end);
    // Only the start is set here. A wrapping piece around a selection puts it after the closing
    // part: "(?:" on "ab" in "xaby" gives "x(?:ab)y" and 7. Around an empty selection it lands
    // between the halves: "xy" at 1 gives "x(?:)y" and 4. A non-wrapping piece puts it after the
    // inserted text.
    result.selectionStart = static_cast<int>(
        start + piece.open.size() + (inner.isEmpty() ? 0 : inner.size() + piece.close.size()));
    return result;
}
