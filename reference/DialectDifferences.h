#pragma once

#include <vector>

#include <QString>
#include <QStringList>

// The differences of the pattern dialect from JavaScript, from the table in differences.md (built
// into the program): each row in English, as the README's table has it, and in Chinese, as the
// syntax reference shows it. Any thread.
struct DialectDifference {
    // The cells as written in the file (Markdown: `code`, \| for a bar).
    QStringList english;  // what differs, pattern and text, JavaScript, here
    QStringList chinese;  // the same four in Chinese
};

// The rows of the built-in table, in order; empty only if the resource is missing.
const std::vector<DialectDifference>& dialectDifferences();

// The cells of the Markdown table row line, trimmed; a bar after a backslash belongs to its cell.
// Empty when line is not a table row (it does not start with '|').
QStringList tableCells(const QString& line);

// The body rows of every Markdown table in markdown, as cells: header rows (the row before a
// "|---|" line) and those lines themselves left out.
std::vector<QStringList> tableRows(const QString& markdown);

// A cell as plain text: backticks dropped, "\|" read as "|".
QString plainCell(const QString& cell);
