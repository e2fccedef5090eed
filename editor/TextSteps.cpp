/*
 * Finds grapheme and word boundaries by running QTextBoundaryFinder over a short slice of the
 * position's line. Window fetches that slice and picks a start where a grapheme surely begins,
 * using isSimple to find two neighbouring units that can't join. Each query runs the finder from
 * that start and adds the window's offsets back. Line breaks are answered before any window is
 * built. When the finder finds no boundary, the grapheme steps move one unit or jump to the
 * window's end.
 */
#include "TextSteps.h"

#include <algorithm>

#include <QString>
#include <QTextBoundaryFinder>

#include "TextDocument.h"

namespace {

constexpr int kBack = 160;   // units read before the position
constexpr int kAhead = 160;  // and after it
constexpr int kWordSpan = 512;

// Whether a grapheme surely begins before c when the unit before it is also simple: a BMP
// character that is neither a mark, a format character (ZWJ), a surrogate nor a Hangul jamo.
bool isSimple(QChar c) {
    // These are never simple: control units other than LF, surrogates, Hangul jamo and syllables,
    // marks and format characters. Everything else below 0x300 is simple; above it, only the
    // ranges in the default case are.
    const char16_t u = c.unicode();
    if (u < 0x20) {
        return u == u'\n';
    }
    if (u < 0x300) {
        return true;
    }
    if (c.isSurrogate() || (u >= 0x1100 && u < 0x1200) || (u >= 0xA960 && u < 0xA980) ||
        (u >= 0xAC00 && u < 0xD800)) {
        return false;
    }
    switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
            return false;
        default:
            return (u >= 0x3000 && u < 0xA000) || (u >= 0xF900 && u < 0xFB00) ||
                   (u >= 0xFF00 && u < 0xFFF0);
    }
}

// A window of the position's line: text from from, with safe a point in it where a grapheme
// surely begins, at or before the position.
struct Window {
    QString text;
    int from = 0;
    int safe = 0;  // index into text

    Window(const TextDocument& document, int position, int back, int ahead) {
        const int line = document.lineOf(position);
        const int lineStart = document.lineStart(line);
        const int lineEnd = document.lineEnd(line);
        // The window never crosses the line's ends. A line start is a sure grapheme start, so safe
        // stays 0 there.
        from = std::max(lineStart, position - back);
        const int to = std::min(lineEnd, position + ahead);
        text = document.text(from, to - from);
        safe = 0;
        if (from > lineStart) {
            // The first point after the window's start between two simple characters.
            const int limit = std::min<int>(position - from, text.size());
            safe = limit;
            // i starts at 1 so that both units lie inside the window, and a boundary sits between
            // two simple units. Example: from 840 over ASCII text gives safe 1.
            for (int i = 1; i < limit; ++i) {
                if (isSimple(text[i - 1]) && isSimple(text[i])) {
                    safe = i;
                    break;
                }
            }
            // If no pair is found, safe stays at limit, leaving nothing before position to scan.
            // When position lies deep enough into the window, the window's start is taken instead.
            if (safe == limit && position - from > back / 2) {
                safe = 0;  // nothing simple: trust the window's start
            }
        }
    }
    int end() const { return from + static_cast<int>(text.size()); }
};

}  // namespace

int TextSteps::nextGrapheme(const TextDocument& document, int position) {
    const int length = document.length();
    if (position >= length) {
        return length;
    }
    position = std::max(0, position);
    if (document.at(position) == QLatin1Char('\n')) {
        return position + 1;
    }
    const Window w(document, position, kBack, kAhead);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, w.text.constData() + w.safe,
                               w.text.size() - w.safe);
    finder.setPosition(position - w.from - w.safe);
    const qsizetype next = finder.toNextBoundary();
    // No boundary after position inside the window means the grapheme is longer than the window.
    // The step then ends at the window's end, or one unit on when the window ends at position.
    if (next <= 0) {
        return std::min(length, w.end() > position ? w.end() : position + 1);
    }
    return w.from + w.safe + static_cast<int>(next);
}

int TextSteps::previousGrapheme(const TextDocument& document, int position) {
    if (position <= 0) {
        return 0;
    }
    position = std::min(position, document.length());
    if (document.at(position - 1) == QLatin1Char('\n')) {
        return position - 1;
    }
    // With ahead 0, the previous boundary is decided only by the units before position.
    const Window w(document, position, kBack, 0);
    // With no sure start before position, the step is one unit.
    if (w.safe >= position - w.from) {
        return position - 1;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, w.text.constData() + w.safe,
                               w.text.size() - w.safe);
    finder.setPosition(position - w.from - w.safe);
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous < 0) {
        return std::max(0, position - 1);
    }
    return w.from + w.safe + static_cast<int>(previous);
}

bool TextSteps::isGraphemeBoundary(const TextDocument& document, int position) {
    if (position <= 0 || position >= document.length()) {
        return true;
    }
    if (document.at(position - 1) == QLatin1Char('\n') ||
        document.at(position) == QLatin1Char('\n')) {
        return true;
    }
    // Eight units after position let the finder see whether a mark follows.
    const Window w(document, position, kBack, 8);
    if (w.safe >= position - w.from) {
        return true;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, w.text.constData() + w.safe,
                               w.text.size() - w.safe);
    finder.setPosition(position - w.from - w.safe);
    return finder.isAtBoundary();
}

int TextSteps::graphemeStartAtOrBefore(const TextDocument& document, int position) {
    position = std::clamp(position, 0, document.length());
    return isGraphemeBoundary(document, position) ? position : previousGrapheme(document, position);
}

std::pair<int, int> TextSteps::wordAt(const TextDocument& document, int position) {
    const int length = document.length();
    position = std::clamp(position, 0, length);
    if (length == 0) {
        return {0, 0};
    }
    const Window w(document, position, kWordSpan, kWordSpan);
    // An empty line gives an empty window and an empty word at position.
    if (w.text.isEmpty()) {
        return {position, position};
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, w.text.constData() + w.safe,
                               w.text.size() - w.safe);
    const qsizetype at = position - w.from - w.safe;
    finder.setPosition(at);
    // Example on a line "foo bar": position 5 is inside a word, giving start 4 and end 7. Position
    // 3 is a boundary and gives the space [3, 4). Position 7 is the string's end and takes the
    // word before it, [4, 7).
    qsizetype start = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
    if (start == finder.string().size() && start > 0) {
        finder.setPosition(start);
        start = finder.toPreviousBoundary();  // at the line's end: the word before
    }
    if (start < 0) {
        start = 0;
    }
    finder.setPosition(start);
    qsizetype end = finder.toNextBoundary();
    if (end < 0) {
        end = finder.string().size();
    }
    const int base = w.from + w.safe;
    return {base + static_cast<int>(start), base + static_cast<int>(end)};
}
