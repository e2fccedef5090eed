#pragma once

#include <functional>

#include <QString>
#include <QTextOption>

class QTextLayout;
class QTextLine;

// Lays out the lines of layout, whose text is text, at width with option's wrap mode, each at x
// margin and from y 0 down. With QTextOption::WrapAtWordBoundaryOrAnywhere a line that starts a
// run of more than kLongRun characters without a break opportunity is broken anywhere at once:
// the result is the same (no line holds that many characters), and a long line without break
// opportunities takes time in proportion to its length, not its square.
//
// Stops after the line for which enough(line, count) is true (count: the lines made so far), else
// at the end of the text. Returns the height of the lines made; lines follow each other by that
// measure (their height, less a negative leading).
constexpr int kLongRun = 4096;
qreal wrapLines(QTextLayout& layout, const QString& text, QTextOption option, qreal width,
                qreal margin, const std::function<bool(const QTextLine&, int)>& enough);

// How far the next line starts below line, by the measure wrapLines uses.
qreal lineAdvance(const QTextLine& line);
