#pragma once

#include <memory>
#include <vector>

#include <QStringList>

#include "MatchCollection.h"

// The rows of the results table as they are kept: compact positions into the searched text, and
// the column titles. Cheap to copy; the matches are shared and immutable, so a copy may be read on
// any thread.
struct ResultTable {
    std::shared_ptr<const MatchCollection> matches;  // null when there are no rows
    int rowCount = 0;                                // the rows shown, at most matches->count()
    QStringList titles;  // column 0 the number, column 1 the match text, then one per group
};

// Rows first to last, both included, 0-based.
struct RowRange {
    int first = 0;
    int last = -1;
};
