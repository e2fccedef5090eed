/*
 * Runs one export on a std::jthread: a factory builds the job, sets the file fields and starts the
 * worker, which runs work() and then finished_. formatRows() turns the row ranges into text chunk
 * by chunk and hands each chunk to a write callback; writeFile() encodes the chunks into a
 * QSaveFile and commits it, writeText() gathers them into text_. done_ grows before each chunk is
 * written, so rowsDone() read on another thread moves in chunk steps. outcome_, failure_ and text_
 * are set by the worker before finished_ runs.
 */
#include "ExportJob.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "CodePage.h"
#include "TextQt.h"

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Why the temporary file beside path could not be made, in the user's words.
QString openFailure(const QString& path) {
    // A link is resolved so that the messages name the file it points to; the checks go from the
    // most specific cause to a general one.
    const QFileInfo target(path);
    const QFileInfo resolved(target.isSymLink() ? target.symLinkTarget() : path);
    const QFileInfo folder(resolved.absolutePath());
    if (resolved.isDir()) {
        return QStringLiteral("“%1”是一个文件夹").arg(shown(resolved.filePath()));
    }
    if (!folder.isDir()) {
        return QStringLiteral("文件夹“%1”不存在").arg(shown(folder.filePath()));
    }
    if (resolved.exists() && !resolved.isWritable()) {
        return QStringLiteral("文件“%1”是只读的，没有改动它").arg(shown(resolved.filePath()));
    }
    if (!folder.isWritable()) {
        return QStringLiteral("没有在文件夹“%1”中写入的权限").arg(shown(folder.filePath()));
    }
    return QStringLiteral("无法在文件夹“%1”中创建临时文件").arg(shown(folder.filePath()));
}

QByteArray encode(const QString& chunk, FileEncoding encoding) {
    if (encoding == FileEncoding::Utf8Bom) {
        return chunk.toUtf8();
    }
    // Any encoding other than UTF-8 goes through utf16ToText(); its bytes are then copied into the
    // QByteArray.
    const Text text = utf16ToText(utf16View(chunk));
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ExportJob::ExportJob(ResultTable table, std::vector<RowRange> rows, TableFormat format,
                     std::function<void()> finished, Options options)
    : table_(std::move(table)),
      rows_(std::move(rows)),
      format_(format),
      finished_(std::move(finished)),
      options_(std::move(options)) {
    // At least 1, so that ++inChunk == chunkRows can be reached; a range with last below first
    // adds no rows.
    options_.chunkRows = std::max(1, options_.chunkRows);
    for (const RowRange& r : rows_) {
        total_ += std::max(0, r.last - r.first + 1);
    }
}

std::unique_ptr<ExportJob> ExportJob::toFile(ResultTable table, std::vector<RowRange> rows,
                                             TableFormat format, FileEncoding encoding,
                                             QString path, std::function<void()> finished,
                                             Options options) {
    std::unique_ptr<ExportJob> job(new ExportJob(std::move(table), std::move(rows), format,
                                                 std::move(finished), std::move(options)));
    // Set before start(), because the worker reads encoding_ and path_.
    job->encoding_ = encoding;
    job->path_ = std::move(path);
    job->start();
    return job;
}

std::unique_ptr<ExportJob> ExportJob::toText(ResultTable table, std::vector<RowRange> rows,
                                             TableFormat format, std::function<void()> finished,
                                             Options options) {
    std::unique_ptr<ExportJob> job(new ExportJob(std::move(table), std::move(rows), format,
                                                 std::move(finished), std::move(options)));
    job->start();
    return job;
}

void ExportJob::start() {
    thread_ = std::jthread([this](std::stop_token stop) {
        // finished_ runs on the worker after the outcome is stored.
        work(stop);
        if (finished_) {
            finished_();
        }
    });
}

ExportJob::~ExportJob() {
    // Cancel, then join, so the worker never runs after the members it reads are gone.
    cancel();
    wait();
}

void ExportJob::cancel() {
    thread_.request_stop();
}

void ExportJob::wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ExportJob::work(const std::stop_token& stop) {
    if (path_.isEmpty()) {
        writeText(stop);
    } else {
        writeFile(stop);
    }
}

bool ExportJob::formatRows(const std::stop_token& stop,
                           const std::function<bool(QString&)>& write) {
    const TableFormatter formatter(table_, format_);
    QString chunk;
    // The header goes into the first chunk. Example: chunkRows 2 and one range 0 to 2: rows 0 and
    // 1 are written as one chunk, row 2 by the final write.
    if (formatter.hasHeader()) {
        formatter.appendHeader(chunk);
    }
    int inChunk = 0;
    for (const RowRange& range : rows_) {
        for (int row = range.first; row <= range.last; ++row) {
            formatter.appendRow(row, chunk);
            if (++inChunk == options_.chunkRows) {
                // Counted before writing, so rowsDone() includes a chunk still being written.
                done_.fetch_add(inChunk, std::memory_order_relaxed);
                inChunk = 0;
                if (!write(chunk)) {
                    return false;
                }
                chunk.clear();
                if (options_.afterChunk) {
                    options_.afterChunk(rowsDone());
                }
                // Cancellation is seen only between chunks, after afterChunk has run.
                if (stop.stop_requested()) {
                    return false;
                }
            }
        }
    }
    // The final write always happens, with an empty chunk when the rows filled whole chunks, and a
    // stop that comes during it still gives false.
    done_.fetch_add(inChunk, std::memory_order_relaxed);
    return write(chunk) && !stop.stop_requested();
}

void ExportJob::writeFile(const std::stop_token& stop) {
    // Without commit() the temporary file is removed when the QSaveFile goes.
    QSaveFile file(path_);
    // Checked before open(), so a job cancelled at once makes no temporary file.
    if (stop.stop_requested()) {
        outcome_ = Outcome::Cancelled;
        return;
    }
    if (!file.open(QIODevice::WriteOnly)) {
        outcome_ = Outcome::Failed;
        failure_ = openFailure(path_);
        return;
    }
    bool writeFailed = false;
    if (encoding_ == FileEncoding::Utf8Bom) {
        // The 3-byte byte-order mark comes before any row.
        writeFailed = file.write("\xEF\xBB\xBF", 3) != 3;
    }
    const bool written = !writeFailed && formatRows(stop, [&](QString& chunk) {
        const QByteArray bytes = encode(chunk, encoding_);
        writeFailed = file.write(bytes) != bytes.size();
        return !writeFailed;
    });
    if (!written) {
        // writeFailed separates a write error from a cancel, since formatRows() returns false for
        // both.
        if (writeFailed) {
            outcome_ = Outcome::Failed;
            failure_ = QStringLiteral("写入临时文件时出错（磁盘可能已满），“%1”没有改动")
                           .arg(shown(path_));
        } else {
            outcome_ = Outcome::Cancelled;
        }
        // Drops what was written; the target stays untouched.
        file.cancelWriting();
        return;
    }
    if (!file.commit()) {
        outcome_ = Outcome::Failed;
        // A rename error means the temporary file was written whole but could not replace the
        // target.
        failure_ = file.error() == QFileDevice::RenameError
                       ? QStringLiteral("无法用写好的临时文件替换“%1”").arg(shown(path_))
                       : QStringLiteral("写入临时文件时出错（磁盘可能已满），“%1”没有改动")
                             .arg(shown(path_));
        return;
    }
    outcome_ = Outcome::Done;
}

void ExportJob::writeText(const std::stop_token& stop) {
    QString text;
    const bool written = formatRows(stop, [&](QString& chunk) {
        // The first chunk is moved instead of copied; chunk is reset so that formatRows() appends
        // to an empty string.
        if (text.isEmpty()) {
            text = std::move(chunk);
            chunk = QString();
        } else {
            text.append(chunk);
        }
        return true;
    });
    // text_ is filled only for Done; a cancelled job has no text.
    outcome_ = written ? Outcome::Done : Outcome::Cancelled;
    if (written) {
        text_ = std::move(text);
    }
}
