#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <QString>

#include "ResultTable.h"
#include "TableFormatter.h"

// The encodings a file can be written in.
enum class FileEncoding {
    Utf8Bom,  // UTF-8 with a byte-order mark, which spreadsheets need to tell it from ANSI
    Gbk,      // code page 936; a character it lacks becomes '?'
};

// Writes rows of a results table out on a worker thread of its own, a chunk of rows at a time,
// looking at its cancellation between chunks: either into a file, or into a text for the
// clipboard.
//
// A file is written to a temporary file beside it and renamed over the target only when all of
// it has been written, so a failure or a Cancel leaves the target as it was and no temporary file
// behind. A link is followed to its target; a target that is read-only is refused.
//
// Created, cancelled and destroyed on one thread (the user-interface thread); finished runs on
// the worker as its last step, after which outcome(), failure() and takeText() may be read (a
// queued call from finished sees them). The destructor cancels and waits for the worker.
class ExportJob {
public:
    enum class Outcome { Running, Done, Cancelled, Failed };

    struct Options {
        int chunkRows = 16384;
        // Called on the worker after each chunk with the rows done so far (tests cancel from it).
        std::function<void(int)> afterChunk;
    };

    // rows: ranges in ascending order, not overlapping, within the table's rows.
    static std::unique_ptr<ExportJob> toFile(ResultTable table, std::vector<RowRange> rows,
                                             TableFormat format, FileEncoding encoding,
                                             QString path, std::function<void()> finished,
                                             Options options);
    static std::unique_ptr<ExportJob> toText(ResultTable table, std::vector<RowRange> rows,
                                             TableFormat format, std::function<void()> finished,
                                             Options options);
    ~ExportJob();

    // The rows to write and the rows written so far; any thread.
    int rowTotal() const { return total_; }
    int rowsDone() const { return done_.load(std::memory_order_relaxed); }

    // Asks the worker to stop at its next chunk; a file is then not written at all.
    void cancel();
    // Waits until the worker has ended.
    void wait();

    // After finished: how the job ended; for Failed the reason, in Chinese.
    Outcome outcome() const { return outcome_; }
    const QString& failure() const { return failure_; }
    // After finished, for a text job that is Done: the text, taken out of the job.
    QString takeText() { return std::move(text_); }

private:
    ExportJob(ResultTable table, std::vector<RowRange> rows, TableFormat format,
              std::function<void()> finished, Options options);
    void start();
    void work(const std::stop_token& stop);
    // Formats the rows, handing each chunk's text to write; false when cancelled or write failed.
    bool formatRows(const std::stop_token& stop, const std::function<bool(QString&)>& write);
    void writeFile(const std::stop_token& stop);
    void writeText(const std::stop_token& stop);

    ResultTable table_;
    std::vector<RowRange> rows_;
    TableFormat format_;
    FileEncoding encoding_ = FileEncoding::Utf8Bom;
    QString path_;  // empty for a text job
    std::function<void()> finished_;
    Options options_;
    int total_ = 0;
    std::atomic<int> done_{0};
    // Written by the worker before finished, read after it.
    Outcome outcome_ = Outcome::Running;
    QString failure_;
    QString text_;
    std::jthread thread_;  // last: started after everything it reads
};
