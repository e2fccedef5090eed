/*
 * Parses the built-in Markdown table. tableCells splits one row, tableRows drops separator and
 * header lines, and dialectDifferences reads the resource once, keeping eight-cell rows split into
 * halves.
 */
#include "DialectDifferences.h"

#include <QFile>

namespace {

// Each cell needs at least one '-' and nothing but '-' and ':', so an empty cell or an empty list
// is no separator.
bool isSeparatorRow(const QStringList& cells) {
    for (const QString& cell : cells) {
        if (!cell.contains(QLatin1Char('-'))) {
            return false;
        }
        for (const QChar c : cell) {
            if (c != QLatin1Char('-') && c != QLatin1Char(':')) {
                return false;
            }
        }
    }
    return !cells.isEmpty();
}

}  // namespace

QStringList tableCells(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('|'))) {
        return {};
    }
    QStringList cells;
    QString cell;
    // Starts past the leading bar. For "| a \| b | c |" this yields "a \| b" and "c", with the
    // escape kept for plainCell.
    for (qsizetype i = 1; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('\\') && i + 1 < t.size() && t[i + 1] == QLatin1Char('|')) {
            cell += QStringLiteral("\\|");
            ++i;
        } else if (t[i] == QLatin1Char('|')) {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += t[i];
        }
    }
    // A closing bar leaves an empty remainder, which is dropped.
    if (!cell.trimmed().isEmpty()) {
        cells << cell.trimmed();  // a row without its closing bar
    }
    return cells;
}

std::vector<QStringList> tableRows(const QString& markdown) {
    std::vector<QStringList> rows;
    // The '\r' of CR LF lines is removed by trimmed() in tableCells.
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList cells = tableCells(lines[i]);
        if (cells.isEmpty() || isSeparatorRow(cells)) {
            continue;
        }
        if (i + 1 < lines.size() && isSeparatorRow(tableCells(lines[i + 1]))) {
            continue;  // a header
        }
        rows.push_back(cells);
    }
    return rows;
}

QString plainCell(const QString& cell) {
    QString s = cell;
    s.replace(QStringLiteral("\\|"), QStringLiteral("|"));
    s.remove(QLatin1Char('`'));
    return s;
}

const std::vector<DialectDifference>& dialectDifferences() {
    // Initialized once; a missing resource leaves the vector empty for the rest of the run.
    static const std::vector<DialectDifference> rows = [] {
        std::vector<DialectDifference> result;
        QFile file(QStringLiteral(":/reference/differences.md"));
        if (!file.open(QIODevice::ReadOnly)) {
            return result;
        }
        for (const QStringList& cells : tableRows(QString::fromUtf8(file.readAll()))) {
            // Rows with any other cell count are skipped.
            if (cells.size() == 8) {
                result.push_back({cells.mid(0, 4), cells.mid(4, 4)});
            }
        }
        return result;
    }();
    return rows;
}
