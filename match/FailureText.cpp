/*
 * Turns a RegexFailure into the Chinese text shown to the user. failureDetail picks a layout by
 * kind: a compile error gets its reason, place and pattern excerpt, a limit error gets the line
 * and column in the subject where matching gave up, and any other kind gets its stored message.
 * failureSummary writes compile errors in its own shorter form and otherwise flattens the detail
 * onto one line.
 */
#include "FailureText.h"

#include <algorithm>

namespace {

// Where offset lies in subject, as "第 L 行第 C 列": lines and columns count from 1, every unit
// is one column, and CR LF, a lone CR and a lone LF each end a line.
QString placeInText(std::u16string_view subject, std::size_t offset) {
    // Clamping keeps the loop inside subject, so an offset past the end names the place just after
    // the last unit.
    offset = std::min(offset, subject.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        const char16_t c = subject[i];
        if (c == u'\n' || (c == u'\r' && (i + 1 == subject.size() || subject[i + 1] != u'\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    return QStringLiteral("第 %1 行第 %2 列").arg(line).arg(offset - lineStart + 1);
}

QString limitText(const RegexFailure& failure, std::u16string_view subject, const QString& reason) {
    // A negative offset means the failure carries no place in the subject, so only the reason and
    // the stopped notice are given.
    if (failure.subjectOffset < 0) {
        return reason + QStringLiteral("，匹配已中止。");
    }
    return reason + QStringLiteral("：在") +
           placeInText(subject, static_cast<std::size_t>(failure.subjectOffset)) +
           QStringLiteral("处放弃");
}

QString compilePlace(const RegexFailure& failure) {
    // A position of 0 or below is reported as the start of the pattern rather than "after
    // character 0".
    return failure.position > 0 ? QStringLiteral("第 %1 个字符之后").arg(failure.position)
                                : QStringLiteral("开头");
}

}  // namespace

QString failureDetail(const RegexFailure& failure, std::u16string_view subject) {
    switch (failure.kind) {
        case RegexFailure::Kind::Compile:
            return QStringLiteral("%1\n出错位置：%2\n%3")
                .arg(QString::fromStdU16String(failure.reason), compilePlace(failure),
                     QString::fromStdU16String(failure.excerpt));
        case RegexFailure::Kind::MatchLimit:
            return limitText(failure, subject, QStringLiteral("回溯次数超出上限"));
        case RegexFailure::Kind::DepthLimit:
            return limitText(failure, subject, QStringLiteral("匹配所需的栈空间超出上限"));
        case RegexFailure::Kind::Other:
            return QString::fromStdString(failure.message);
        // These two kinds fall through to the empty result.
        case RegexFailure::Kind::None:
        case RegexFailure::Kind::Cancelled:
            break;
    }
    return {};
}

QString failureSummary(const RegexFailure& failure, std::u16string_view subject) {
    if (failure.kind == RegexFailure::Kind::Compile) {
        return QStringLiteral("正则创建失败：%1（出错位置：%2）")
            .arg(QString::fromStdU16String(failure.reason), compilePlace(failure));
    }
    QString detail = failureDetail(failure, subject);
    // Line breaks become spaces so that the status bar gets a single line.
    detail.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("正则创建失败：") + detail;
}
