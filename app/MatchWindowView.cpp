/*
 * Carries the match run's requests to the main window's controls. readInputs takes the pattern
 * from 超级编辑框1, the options from 选择框2 and 选择框1 and the text of 超级编辑框2, and records that editor's
 * revision. showResultRows passes that same revision to ResultsModel with each batch of rows for
 * the table 超级列表框1. clearResults and showResultRows share numberColumnWidth_: showResultRows
 * widens column 0 for long row numbers, and clearResults puts the default width back.
 */
#include "MatchWindowView.h"

#include <QCheckBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>

#include "MainControls.h"
#include "ResultsModel.h"
#include "EditorControl.h"
#include "UserDialogs.h"

namespace {

// The width a cell of table needs to show a number of that many digits whole.
int cellWidth(const QTableView& table, qsizetype digits) {
    const QFontMetrics metrics(table.font());
    // The widest of the ten digits stands for every digit, so a run of it bounds any number of
    // that length: if '8' is widest, three digits measure "888", enough for 100 to 999.
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d) {
        if (metrics.horizontalAdvance(QLatin1Char(d)) > metrics.horizontalAdvance(widest)) {
            widest = QLatin1Char(d);
        }
    }
    // The style is asked for an item view cell's size, which adds its own padding around the text.
    QStyleOptionViewItem option;
    option.initFrom(&table);
    option.font = table.font();
    option.fontMetrics = metrics;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QString(digits, widest);
    return table.style()
        ->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &table)
        .width();
}

}  // namespace

MatchWindowView::MatchWindowView(const MainControls& controls, QWidget& clientArea,
                                 ResultsModel& results, UserDialogs& dialogs)
    : c_(controls), clientArea_(clientArea), results_(results), dialogs_(dialogs) {}

QString MatchWindowView::patternText() const {
    return c_.超级编辑框1->plainText();
}

MatchView::Inputs MatchWindowView::readInputs() const {
    Inputs in;
    in.pattern = c_.超级编辑框1->plainText();
    // The run searches the source text as it is now, read now or kept from an earlier run.
    sourceRevision_ = c_.超级编辑框2->contentRevision();
    // sourceRevision_ is set before the text reaches ResultsModel, so showResultRows later tags
    // this run's rows with the revision of the text they were found in. readInputs is const, hence
    // the mutable field.
    results_.followEditsFrom(sourceRevision_, c_.超级编辑框2->plainText());
    in.caseSensitive = c_.选择框2->isChecked();
    in.replaceQuotes = c_.选择框1->isChecked();
    return in;
}

QString MatchWindowView::sourceText() const {
    return c_.超级编辑框2->plainText();
}

void MatchWindowView::showMessage(const QString& text, MessageIcon icon) {
    dialogs_.message(text, icon);
}

std::function<void()> MatchWindowView::showMessageModeless(const QString& text, MessageIcon icon,
                                                           const QString& detail,
                                                           std::function<void()> closed) {
    return dialogs_.messageModeless(text, icon, detail, std::move(closed));
}

void MatchWindowView::clearResults() {
    results_.clearRows();
    results_.keepColumns(2);
    // The default width comes back only while column 0 still has the width this view gave it.
    // Widened to 52 and left alone, it returns to kNumberColumnWidth; dragged to 70 since, it
    // stays 70. A zero numberColumnWidth_ means it was never widened.
    if (numberColumnWidth_ != 0 && c_.超级列表框1->columnWidth(0) == numberColumnWidth_) {
        c_.超级列表框1->setColumnWidth(0, kNumberColumnWidth);
    }
    numberColumnWidth_ = 0;
}

void MatchWindowView::setCurrentPage(int page) {
    c_.选择夹1->setCurrentIndex(page);
    c_.pageFocus(page)->setFocus();
}

void MatchWindowView::setBusy(bool busy) {
    if (busy) {
        clientArea_.setCursor(Qt::BusyCursor);
    } else {
        clientArea_.unsetCursor();
    }
}

void MatchWindowView::showStatus(const QString& text) {
    c_.状态条1->showMessage(text);
}

void MatchWindowView::appendResultColumn(const QString& title, int width) {
    results_.appendColumn(title);
    c_.超级列表框1->setColumnWidth(results_.columnCount() - 1, width);
}

void MatchWindowView::showResultRows(const std::shared_ptr<const MatchCollection>& matches,
                                     int rowCount) {
    results_.showRows(matches, rowCount, sourceRevision_);
    QTableView* table = c_.超级列表框1;
    // A run's first rows: row 1 becomes current and selected, so that Enter jumps to match 1 and
    // keys such as Ctrl+End or Shift+Down start from it.
    if (!table->currentIndex().isValid() && results_.rowCount() > 0) {
        table->selectionModel()->setCurrentIndex(
            results_.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // 序号 widens rather than cut a number short.
    const int needed = cellWidth(*table, QString::number(results_.rowCount()).size());
    if (table->columnWidth(0) < needed) {
        table->setColumnWidth(0, needed);
        numberColumnWidth_ = needed;
    }
}
