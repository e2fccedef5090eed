#pragma once

#include <QString>

#include "ResultTable.h"

// How rows are written out.
enum class TableFormat {
    Csv,         // a header line, then one line per row; fields separated by commas
    Tsv,         // the same, separated by tabs
    Rows,        // the lines of Tsv without the header line (the selected rows on the clipboard)
    MatchTexts,  // each row's match text as it is, one per line
};

// Makes the lines of a table in one format. Every line ends with CR LF. A field of Csv, Tsv or Rows
// that holds a tab, CR, LF, comma or double quote is quoted as RFC 4180 says: enclosed in double
// quotes, each double quote inside doubled. Fields are the rows' whole texts (no display limit).
// Reads only the table it is given; any thread.
class TableFormatter {
public:
    // table must outlive the formatter.
    TableFormatter(const ResultTable& table, TableFormat format) : table_(table), format_(format) {}

    bool hasHeader() const { return format_ == TableFormat::Csv || format_ == TableFormat::Tsv; }
    // Appends the line of column titles. REQUIRES: hasHeader().
    void appendHeader(QString& out) const;
    // Appends row's line: its number, its match text and each group's text (empty for a group
    // that took no part), or only the match text for MatchTexts.
    // REQUIRES: 0 <= row < table.rowCount.
    void appendRow(int row, QString& out) const;

private:
    void appendField(QStringView field, QString& out) const;

    const ResultTable& table_;
    TableFormat format_;
};
