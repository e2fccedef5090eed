#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <thread>

#include <QObject>
#include <QTimer>

#include "MatchView.h"

class SourceSubject;

// The match action: the click handler of "匹配" and the worker threads it starts.
//
// Lives on the user-interface thread. Each accepted click starts one worker; a new click
// supersedes the run under way: the older worker is asked to stop, and whatever it still hands
// over is dropped, so the results table always shows one run. The destructor stops and joins
// every worker, so no worker outlives the view. A superseded run's message box is closed.
//
// The source editor is read only for the first run after it changed: the converted text is kept
// and shared by the runs that follow. While the current run has been under way for kBusyDelay
// without waiting for the user, the view shows the busy pointer.
//
// Every run that ends with a result puts it into the status bar: the number of matches and the
// time since the run started ("146 个匹配 · 12 ms"), "无匹配的文本 · 12 ms", or the failure on one
// line. A live run (startLive) does everything a click's run does except what would disturb
// typing: it shows no message box, and neither switches the page nor moves the keyboard focus.
class MatchRunner : public QObject {
    Q_OBJECT

public:
    explicit MatchRunner(MatchView& view, QObject* parent = nullptr);
    ~MatchRunner() override;

    // The click handler: checks the pattern, then starts a worker and returns at once.
    void start();
    // The same for a live run. An empty pattern only stops the run under way and says so in the
    // status bar.
    void startLive();

    // Forgets the source text read for earlier runs. Bound to every change of the source editor.
    void sourceChanged();

    // Workers started and not yet ended.
    int activeRuns() const { return static_cast<int>(runs_.size()); }

    // Rows handed over per batch: kFirstRowBatch first, so that the first rows show at once, then
    // as many as are shown already, up to kMaxRowBatch. The table's cost per batch grows with the
    // rows it adds (about 7 ns a row) and with the rows it holds (a pass over them), so growing
    // batches keep the passes few while no batch holds the window for long.
    static constexpr int kFirstRowBatch = 65536;
    static constexpr int kMaxRowBatch = 1 << 20;
    static constexpr std::chrono::milliseconds kBusyDelay{300};

signals:
    // Emitted by start() when it has accepted a click, before the worker reads the controls.
    void runStarted();
    // Emitted on the user-interface thread when a worker's routine has returned.
    void runFinished(int runId);

private:
    struct Run;

    using Clock = std::chrono::steady_clock;

    void begin(bool live);
    // Runs on the worker thread; touches the view only through handOver.
    void work(int runId, bool live, Clock::time_point started, std::stop_token stop);
    void runMatch(int runId, bool live, Clock::time_point started, const std::stop_token& stop);
    // Carries f out on the user-interface thread and waits for it. False, without running f, when
    // the run has been superseded or stopped.
    template <class F>
    bool handOver(int runId, const std::stop_token& stop, F&& f);
    // Puts status into the status bar, then, unless live, shows a modeless message box and waits
    // on the worker thread until it is gone. False when the run was superseded or stopped.
    bool report(int runId, bool live, const std::stop_token& stop, const QString& status,
                const QString& text, const QString& detail);

    bool isCurrent(int runId) const;
    void stopRuns();
    void reap(int runId);
    void endBusy();

    MatchView& view_;
    int currentRun_ = 0;
    std::list<std::unique_ptr<Run>> runs_;
    // The source text the last run read; null when the editor has changed since. Used on the
    // user-interface thread only.
    std::shared_ptr<SourceSubject> source_;
    // Closes the message box of the run that showed the last one; used on the user-interface
    // thread only.
    std::function<void()> closeMessage_;
    QTimer busyDelay_;
};
