#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "ExportJob.h"

class QAction;
class QMenuBar;
class QProgressDialog;
class QStatusBar;
class QTableView;
class ResultsModel;
class UserDialogs;

// The menu "导出" and what it does: copies every match text or the selected rows to the
// clipboard, or writes the whole table to a CSV or TSV file chosen in a save dialog (UTF-8 with a
// byte-order mark, or GBK). The rows are read from the results model's positions, never from the
// display strings, so texts past the display limit go out whole.
//
// One job at a time runs on a worker; the window keeps handling events meanwhile. Once a job has
// run for kProgressDelay a progress box with Cancel shows ("导出进度"); Cancel leaves the clipboard
// or the file as it was. Failures are told in a message box; the status bar says what was done.
// User-interface thread only; the table, model, status bar and dialogs must outlive it.
class ExportHandler : public QObject {
    Q_OBJECT

public:
    ExportHandler(QMenuBar& menuBar, QTableView& table, ResultsModel& results, QStatusBar& status,
                  UserDialogs& dialogs, QObject* parent = nullptr);
    ~ExportHandler() override;

    // "复制全部匹配文本": every row's match text, one per line (CR LF).
    void copyAllMatchTexts();
    // "复制所选行" and Ctrl+C in the table: the selected rows in table order, tab-separated, one
    // per line, quoted as in a TSV file. Nothing when no row is selected.
    void copySelectedRows();
    // "导出 CSV 文件…" and "导出 TSV 文件…". format: TableFormat::Csv or TableFormat::Tsv.
    void exportFile(TableFormat format);

    // Whether a job is under way.
    bool busy() const { return job_ != nullptr; }
    // For tests: when the progress box shows, and how jobs run (chunk size, a step after each
    // chunk).
    void setProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }
    void setJobOptions(ExportJob::Options options) { jobOptions_ = std::move(options); }

    static constexpr std::chrono::milliseconds kProgressDelay{300};

signals:
    // Emitted when a job has ended, whatever its outcome.
    void jobEnded();

private:
    ResultTable snapshot() const;
    std::vector<RowRange> selectedRows() const;
    // Starts job (made by start, given the callback that ends it); label for the progress box.
    template <class Start>
    void run(const QString& label, Start&& start);
    void finish(int jobId);
    void showProgress();
    void updateMenu();

    QTableView& table_;
    ResultsModel& results_;
    QStatusBar& status_;
    UserDialogs& dialogs_;
    QAction* copyAll_ = nullptr;
    QAction* copySelected_ = nullptr;
    QAction* exportCsv_ = nullptr;
    QAction* exportTsv_ = nullptr;

    std::unique_ptr<ExportJob> job_;
    int jobId_ = 0;
    bool jobIsCopy_ = false;
    QString jobLabel_;
    QString jobPath_;
    std::chrono::milliseconds progressDelay_ = kProgressDelay;
    ExportJob::Options jobOptions_;
    QTimer progressDelayTimer_;
    QTimer progressPoll_;
    QPointer<QProgressDialog> progress_;
};
