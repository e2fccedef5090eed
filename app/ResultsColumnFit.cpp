/*
 * Sizes the table's columns to the text they show, measuring only the rows in view so that the
 * cost does not grow with the run. Model signals and viewport events feed scheduleFit, which folds
 * any number of triggers in one event-loop pass into a single fit() on the next pass. A column
 * resized by hand stops further fitting until the model is reset. The dragging_ and fitting_ flags
 * tell the user's resizes apart from the ones fit() makes itself, since the header reports both
 * through the same sectionResized signal.
 */
#include "ResultsColumnFit.h"

#include <algorithm>

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>

#include "ResultsModel.h"

namespace {

// Texts are measured up to this many characters: more never fits in the widest cap.
constexpr qsizetype kMeasuredCharacters = 1024;

}  // namespace

ResultsColumnFit::ResultsColumnFit(QTableView& table, ResultsModel& model)
    : QObject(&table), table_(table), model_(model) {
    // A reset marks a new run, so the next inserted rows are fitted again even after a hand
    // resize.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { userResized_ = false; });
    connect(&model_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!userResized_) {
            scheduleFit();
        }
    });
    QHeaderView* header = table_.horizontalHeader();
    // setColumnWidth in fit() also emits sectionResized; only a resize while a mouse button is
    // down on the header and outside fit() counts as the user's.
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (dragging_ && !fitting_) {
            userResized_ = true;
        }
    });
    // The header viewport is watched for mouse state; the table viewport is watched for size
    // changes.
    headerViewport_ = header->viewport();
    headerViewport_->installEventFilter(this);
    table_.viewport()->installEventFilter(this);
}

bool ResultsColumnFit::eventFilter(QObject* watched, QEvent* event) {
    // Only stored pointers here: events still come while the table is being destroyed.
    if (watched == headerViewport_) {
        // Any press, including a double click, counts as the user acting on the header until the
        // release.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            dragging_ = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            dragging_ = false;
        }
    } else if (event->type() == QEvent::Resize && !userResized_ && model_.rowCount() > 0) {
        scheduleFit();
    }
    // Events are only observed, never consumed.
    return QObject::eventFilter(watched, event);
}

void ResultsColumnFit::scheduleFit() {
    // Once the batch of rows, or the resize, has been laid out.
    if (!scheduled_) {
        scheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            scheduled_ = false;
            if (!userResized_) {
                fit();
            }
        });
    }
}

// Starts from the header's size hint so a title is never cut. Example: a style size of 8 px for an
// empty cell plus an average character of 7 px gives margins of 15; a 100 px line then needs 115.
int ResultsColumnFit::contentWidth(int column, int firstRow, int lastRow) const {
    const QFontMetrics metrics(table_.font());
    QStyleOptionViewItem option;
    option.initFrom(&table_);
    option.font = table_.font();
    option.fontMetrics = metrics;
    option.features = QStyleOptionViewItem::HasDisplay;
    // The cell's margins, from the size the style gives an empty cell, and a little air so that
    // neighbouring texts do not touch.
    const int margins = table_.style()
                            ->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &table_)
                            .width() +
                        metrics.averageCharWidth();
    int widest = table_.horizontalHeader()->sectionSizeHint(column);
    for (int row = firstRow; row <= lastRow; ++row) {
        // Only the first kMeasuredCharacters count, which keeps very long cells cheap to measure.
        const QString text = model_.cellText(row, column).left(kMeasuredCharacters);
        // A cell shows its lines one below the other.
        for (const QStringView line : QStringView(text).split(u'\n')) {
            widest = std::max(widest, margins + metrics.horizontalAdvance(line.toString()));
        }
    }
    return widest;
}

void ResultsColumnFit::fit() {
    const int rows = model_.rowCount();
    const int columns = model_.columnCount();
    if (rows == 0 || columns == 0) {
        return;
    }
    // The max guards the division below against a zero section size.
    const int rowHeight = std::max(1, table_.verticalHeader()->defaultSectionSize());
    const int viewHeight = table_.viewport()->height();
    const int viewWidth = table_.viewport()->width();
    // rowAt gives -1 when no row is at the top; that becomes 0.
    const int first = std::max(0, table_.rowAt(0));
    // Example: top row 40, view 300 high, rows 30 high gives last 50, so 11 rows are measured, the
    // partly visible one included.
    const int last = std::min(rows - 1, first + viewHeight / rowHeight);
    const int cap = std::max(1, static_cast<int>(viewWidth * kMaxShare));

    QHeaderView* header = table_.horizontalHeader();
    // Set before any setColumnWidth so the sectionResized lambda ignores these resizes.
    fitting_ = true;
    int used = 0;
    // The last column by visual position, which differs from columns-1 when sections were moved.
    const int lastColumn = header->logicalIndex(columns - 1);
    for (int c = 0; c < columns; ++c) {
        int width = contentWidth(c, first, last);
        if (c == 0) {
            // Numbers grow with the row, so the last row's number is the widest one.
            width = std::max(width, contentWidth(0, rows - 1, rows - 1));  // the largest number
        } else {
            // A wide title raises the cap. Example: view 800 gives cap 400; a 500 px title allows
            // up to 500.
            width = std::min(width, std::max(cap, header->sectionSizeHint(c)));
        }
        table_.setColumnWidth(c, width);
        if (c != lastColumn) {
            used += width;
        }
    }
    // Example: view 800, other columns 500, last column 200: the last one is widened to 300. It is
    // never narrowed.
    if (used + table_.columnWidth(lastColumn) < viewWidth) {
        table_.setColumnWidth(lastColumn, viewWidth - used);
    }
    fitting_ = false;
}
