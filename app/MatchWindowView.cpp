#include "MatchWindowView.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QTableView>

#include "MainControls.h"
#include "ResultsModel.h"
#include "SuperEditor.h"
#include "UserDialogs.h"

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

void MatchWindowView::showMessageModeless(const QString& text, MessageIcon icon,
                                          const QString& detail, std::function<void()> closed) {
    dialogs_.messageModeless(text, icon, detail, std::move(closed));
}

void MatchWindowView::clearResults() {
    results_.clearRows();
    results_.keepColumns(2);
}

void MatchWindowView::setCurrentPage(int page) {
    c_.选择夹1->setCurrentIndex(page);
}

void MatchWindowView::setBusy(bool busy) {
    if (busy) {
        clientArea_.setCursor(Qt::BusyCursor);
    } else {
        clientArea_.unsetCursor();
    }
}

void MatchWindowView::appendResultColumn(const QString& title, int width) {
    results_.appendColumn(title);
    c_.超级列表框1->setColumnWidth(results_.columnCount() - 1, width);
}

void MatchWindowView::showResultRows(const std::shared_ptr<const MatchCollection>& matches,
                                     int rowCount) {
    results_.showRows(matches, rowCount, sourceRevision_);
}
