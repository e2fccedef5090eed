/*
 * Runs the export menu's commands as background jobs and reports their end on the user-interface
 * thread. Each command takes a snapshot of the results model and starts an ExportJob through run,
 * which also arms a single-shot timer that opens a progress box if the job is still going. The
 * job's last step posts finish with the job's id; finish drops stale ids, closes the box, joins
 * the worker and then fills the clipboard or reports the file, the cancel or the failure. A set
 * job_ is what makes the handler busy, and every command returns at once while it is.
 */
#include "ExportHandler.h"

#include <algorithm>

#include <QDir>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTableView>

#include "ResultsModel.h"
#include "UserDialogs.h"

namespace {

constexpr int kStatusTimeout = 8000;  // ms a status message stays

}  // namespace

ExportHandler::ExportHandler(QMenuBar& menuBar, QTableView& table, ResultsModel& results,
                             QStatusBar& status, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), table_(table), results_(results), status_(status), dialogs_(dialogs) {
    QMenu* menu = menuBar.addMenu(QStringLiteral("导出"));
    menu->setObjectName(QStringLiteral("导出"));
    copyAll_ = menu->addAction(QStringLiteral("复制全部匹配文本"), this,
                               &ExportHandler::copyAllMatchTexts);
    copySelected_ =
        menu->addAction(QStringLiteral("复制所选行"), this, &ExportHandler::copySelectedRows);
    menu->addSeparator();
    exportCsv_ = menu->addAction(QStringLiteral("导出 CSV 文件…"), this,
                                 [this] { exportFile(TableFormat::Csv); });
    exportTsv_ = menu->addAction(QStringLiteral("导出 TSV 文件…"), this,
                                 [this] { exportFile(TableFormat::Tsv); });
    // The enabled states are worked out each time the menu is about to open, from the row count,
    // busy() and the selection.
    connect(menu, &QMenu::aboutToShow, this, &ExportHandler::updateMenu);

    // Fires once, progressDelay_ after run starts a job, unless finish stops it first.
    progressDelayTimer_.setSingleShot(true);
    connect(&progressDelayTimer_, &QTimer::timeout, this, &ExportHandler::showProgress);
    progressPoll_.setInterval(50);
    // Every 50 ms while the box is up, the job's finished row count is copied into it; both are
    // checked because either may already be gone.
    connect(&progressPoll_, &QTimer::timeout, this, [this] {
        if (job_ && progress_) {
            progress_->setValue(job_->rowsDone());
        }
    });
}

ExportHandler::~ExportHandler() {
    job_.reset();  // cancels and joins; its queued end goes with this object
    // progress_ is a QPointer and reads null once the box is deleted, so this delete is then a
    // no-op.
    delete progress_;
}

void ExportHandler::updateMenu() {
    const bool rows = results_.rowCount() > 0 && !busy();
    copyAll_->setEnabled(rows);
    copySelected_->setEnabled(rows && table_.selectionModel()->hasSelection());
    exportCsv_->setEnabled(rows);
    exportTsv_->setEnabled(rows);
}

ResultTable ExportHandler::snapshot() const {
    ResultTable table;
    table.matches = results_.matches();
    // Without match data the snapshot has no rows, so every command returns before starting a job.
    table.rowCount = table.matches ? results_.rowCount() : 0;
    for (int c = 0; c < results_.columnCount(); ++c) {
        table.titles << results_.headerData(c, Qt::Horizontal).toString();
    }
    return table;
}

std::vector<RowRange> ExportHandler::selectedRows() const {
    // The selection as ranges, merged: Ctrl+A over millions of rows is one range, never a list
    // of every row.
    std::vector<RowRange> ranges;
    for (const QItemSelectionRange& r : table_.selectionModel()->selection()) {
        // The bottom is clipped to the last row; a range lying wholly past the end gets last <
        // first and is dropped below.
        ranges.push_back({r.top(), std::min(r.bottom(), results_.rowCount() - 1)});
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const RowRange& a, const RowRange& b) { return a.first < b.first; });
    std::vector<RowRange> merged;
    for (const RowRange& r : ranges) {
        if (r.last < r.first) {
            continue;
        }
        // The + 1 joins adjacent ranges too: {0,4}, {5,9} and {12,15} become {0,9} and {12,15}.
        if (!merged.empty() && r.first <= merged.back().last + 1) {
            merged.back().last = std::max(merged.back().last, r.last);
        } else {
            merged.push_back(r);
        }
    }
    return merged;
}

template <class Start>
void ExportHandler::run(const QString& label, Start&& start) {
    // Each job gets a new id, so a queued end carrying an older id is ignored by finish.
    const int id = ++jobId_;
    jobLabel_ = label;
    // The worker's last step; this object outlives the job (its destructor joins it).
    job_ = start([this, id] {
        QMetaObject::invokeMethod(
            this, [this, id] { finish(id); }, Qt::QueuedConnection);
    });
    // The timer starts after job_ is set, so showProgress finds the job when it fires.
    progressDelayTimer_.start(progressDelay_);
}

void ExportHandler::copyAllMatchTexts() {
    const ResultTable table = snapshot();
    if (busy() || table.rowCount == 0) {
        return;
    }
    jobIsCopy_ = true;
    // start is called inside run before this function returns, so capturing table and rows by
    // reference covers that call.
    run(QStringLiteral("正在复制全部匹配文本…"), [&](std::function<void()> finished) {
        // The whole table, as the single range from row 0 to the last row.
        return ExportJob::toText(table, {{0, table.rowCount - 1}}, TableFormat::MatchTexts,
                                 std::move(finished), jobOptions_);
    });
}

void ExportHandler::copySelectedRows() {
    const ResultTable table = snapshot();
    std::vector<RowRange> rows = selectedRows();
    if (busy() || table.rowCount == 0 || rows.empty()) {
        return;
    }
    jobIsCopy_ = true;
    run(QStringLiteral("正在复制所选行…"), [&](std::function<void()> finished) {
        return ExportJob::toText(table, std::move(rows), TableFormat::Rows, std::move(finished),
                                 jobOptions_);
    });
}

void ExportHandler::exportFile(TableFormat format) {
    if (busy() || results_.rowCount() == 0) {
        return;
    }
    const bool csv = format == TableFormat::Csv;
    const QString kind = csv ? QStringLiteral("CSV") : QStringLiteral("TSV");
    const QString pattern = csv ? QStringLiteral("(*.csv)") : QStringLiteral("(*.tsv)");
    const std::optional<UserDialogs::SaveChoice> choice =
        dialogs_.saveFile(QStringLiteral("导出 %1 文件").arg(kind),
                          csv ? QStringLiteral("匹配结果.csv") : QStringLiteral("匹配结果.tsv"),
                          {QStringLiteral("%1 文件，UTF-8 %2").arg(kind, pattern),
                           QStringLiteral("%1 文件，GBK %2").arg(kind, pattern)});
    // The table may have changed while the dialog was open: take it as it is now.
    const ResultTable table = snapshot();
    // Returns on a cancelled dialog or an empty path, and also when a job is already running or
    // the table emptied while the dialog was open.
    if (!choice || choice->path.isEmpty() || busy() || table.rowCount == 0) {
        return;
    }
    // Filter 1 is the second entry offered, the GBK one; any other choice writes UTF-8 with a
    // byte-order mark.
    const FileEncoding encoding = choice->filter == 1 ? FileEncoding::Gbk : FileEncoding::Utf8Bom;
    jobIsCopy_ = false;
    // Kept for the status message that finish shows.
    jobPath_ = choice->path;
    run(QStringLiteral("正在导出到“%1”…").arg(QDir::toNativeSeparators(jobPath_)),
        [&](std::function<void()> finished) {
            return ExportJob::toFile(table, {{0, table.rowCount - 1}}, format, encoding, jobPath_,
                                     std::move(finished), jobOptions_);
        });
}

void ExportHandler::showProgress() {
    if (!job_) {
        return;
    }
    // Not modal: a modal box would handle events inside setValue, where the job may end.
    progress_ = new QProgressDialog(jobLabel_, QStringLiteral("取消"), 0, job_->rowTotal(),
                                    table_.window());
    progress_->setObjectName(QStringLiteral("导出进度"));
    progress_->setWindowTitle(QStringLiteral("导出"));
    // With auto-close and auto-reset off, reaching the maximum neither hides nor resets the box;
    // finish hides it.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    // A minimum duration of 0 shows the box at once, because the delay has already passed on the
    // timer.
    progress_->setMinimumDuration(0);
    progress_->setValue(job_->rowsDone());
    connect(progress_, &QProgressDialog::canceled, this, [this] {
        if (job_) {
            job_->cancel();
        }
    });
    progress_->show();
    progressPoll_.start();
}

void ExportHandler::finish(int jobId) {
    // Ignores a stale id, or an end arriving after the job was already taken.
    if (jobId != jobId_ || !job_) {
        return;
    }
    progressDelayTimer_.stop();
    progressPoll_.stop();
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
    }
    // Moving job_ out makes busy() false before the messages are shown and jobEnded is emitted.
    const std::unique_ptr<ExportJob> job = std::move(job_);
    // Joins the worker, whose last step posted this call.
    job->wait();
    const int rows = job->rowTotal();
    switch (job->outcome()) {
        case ExportJob::Outcome::Done:
            if (jobIsCopy_) {
                dialogs_.setClipboardText(job->takeText());
                status_.showMessage(QStringLiteral("已复制 %1 行").arg(rows), kStatusTimeout);
            } else {
                status_.showMessage(QStringLiteral("已导出 %1 行到“%2”")
                                        .arg(rows)
                                        .arg(QDir::toNativeSeparators(jobPath_)),
                                    kStatusTimeout);
            }
            break;
        case ExportJob::Outcome::Cancelled:
            status_.showMessage(jobIsCopy_ ? QStringLiteral("已取消复制")
                                           : QStringLiteral("已取消导出，没有写入文件"),
                                kStatusTimeout);
            break;
        case ExportJob::Outcome::Failed:
            dialogs_.message(QStringLiteral("导出失败：") + job->failure(), MessageIcon::Error);
            break;
        // Not expected after wait; nothing is reported.
        case ExportJob::Outcome::Running:
            break;
    }
    emit jobEnded();
}
