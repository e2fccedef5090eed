#pragma once

#include <QObject>

class QTableView;
class QWidget;
class ResultsModel;

// Fits the results table's columns to what they show when a run's rows arrive: each column as
// wide as its title and the texts of the rows in view need, a text column at most half the view
// wide (序号 is never cut); the last column in display order then takes whatever width is left.
// Until the user resizes a column by hand, a change of the table's size fits them again; the next
// run starts afresh. User-interface thread only; table and model must outlive it.
class ResultsColumnFit : public QObject {
    Q_OBJECT

public:
    ResultsColumnFit(QTableView& table, ResultsModel& model);

    void fit();

    // A text column is at most this part of the view's width.
    static constexpr double kMaxShare = 0.5;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleFit();
    // The width the visible cells of column need, title included.
    int contentWidth(int column, int firstRow, int lastRow) const;

    QTableView& table_;
    ResultsModel& model_;
    QWidget* headerViewport_ = nullptr;
    bool fitting_ = false;      // widths being set by fit()
    bool dragging_ = false;     // a mouse button is down on the header
    bool userResized_ = false;  // the user has resized a column since the run's rows came
    bool scheduled_ = false;
};
