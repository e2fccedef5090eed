#pragma once

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <thread>
#include <vector>

#include <QObject>
#include <QString>

#include "RegexEngine.h"
#include "ReplaceView.h"

class MatchCollection;
class SourceSubject;

// The replace preview's runs: each start() reads the pattern, the options, the replacement and
// the source text, and a worker matches and replaces and hands the preview (or why there is none)
// to the view. As with the match run, a newer start() supersedes the run under way: the older
// worker is asked to stop at its next check, and whatever it still hands over is dropped, so the
// view only ever shows the newest inputs' result.
//
// The source text's conversions are kept while its revision stays; the matches are kept while the
// pattern, the options and the source stay, so that typing a replacement only replaces again.
//
// Lives on the user-interface thread. The destructor stops and joins every worker.
class ReplaceRunner : public QObject {
    Q_OBJECT

public:
    explicit ReplaceRunner(ReplaceView& view, QObject* parent = nullptr);
    ~ReplaceRunner() override;

    // Starts a run over the view's inputs now and returns at once. An empty pattern starts none:
    // the run under way stops and the view is told why.
    void start();
    // Stops the run under way; nothing more reaches the view until the next start().
    void stop();

    // Workers started and not yet ended.
    int activeRuns() const { return static_cast<int>(runs_.size()); }

signals:
    // Emitted on the user-interface thread when a worker's routine has returned.
    void runFinished(int runId);

private:
    using Clock = std::chrono::steady_clock;
    struct Run;
    // The matches of the last run that got so far, with what they were found with.
    struct Matched {
        QString pattern;
        bool caseSensitive = true;
        bool replaceQuotes = true;
        std::shared_ptr<SourceSubject> source;
        std::shared_ptr<const MatchCollection> matches;
        std::vector<RegexEngine::NamedGroup> names;
    };

    void work(int runId, Clock::time_point started, const std::stop_token& stop);
    // Carries f out on the user-interface thread and waits for it. False, without running f, when
    // the run has been superseded or stopped.
    template <class F>
    bool handOver(int runId, const std::stop_token& stop, F&& f);
    void fail(int runId, const std::stop_token& stop, const QString& text, const QString& detail);
    bool isCurrent(int runId) const { return runId == currentRun_; }
    void stopRuns();
    void reap(int runId);

    ReplaceView& view_;
    int currentRun_ = 0;
    std::list<std::unique_ptr<Run>> runs_;
    // Used on the user-interface thread only.
    std::shared_ptr<SourceSubject> source_;
    std::uint64_t sourceRevision_ = 0;
    Matched matched_;
};
