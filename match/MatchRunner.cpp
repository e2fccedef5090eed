#include "MatchRunner.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "CodePage.h"
#include "Completion.h"
#include "FailureText.h"
#include "PatternCharacters.h"
#include "RegexClass.h"
#include "SourceSubject.h"
#include "TextOps.h"
#include "TextQt.h"

struct MatchRunner::Run {
    int id;
    std::jthread thread;
};

MatchRunner::MatchRunner(MatchView& view, QObject* parent) : QObject(parent), view_(view) {
    busyDelay_.setSingleShot(true);
    busyDelay_.setInterval(kBusyDelay);
    connect(&busyDelay_, &QTimer::timeout, this, [this] { view_.setBusy(true); });
}

MatchRunner::~MatchRunner() {
    // Stop every worker first: a worker waiting for a hand-over wakes up through its stop token,
    // and the hand-overs still queued for this object are dropped with it.
    for (auto& run : runs_) {
        run->thread.request_stop();
    }
    for (auto& run : runs_) {
        run->thread.join();
    }
}

void MatchRunner::start() {
    begin(false);
}

void MatchRunner::startLive() {
    begin(true);
}

void MatchRunner::begin(bool live) {
    // Emptiness is that of the code-page text: a pattern of U+0000 converts to the empty text.
    if (compareText(toText(view_.patternText(), true), Text()) == 0) {
        const QString text = QStringLiteral("匹配个狗狗！！还没内容呢！");
        if (live) {
            stopRuns();
            ++currentRun_;  // whatever the stopped runs still hand over is dropped
            view_.showStatus(text);
        } else {
            view_.showMessage(text, MessageIcon::None);
        }
        return;
    }
    stopRuns();
    busyDelay_.start();
    const int runId = ++currentRun_;
    auto run = std::make_unique<Run>();
    run->id = runId;
    run->thread = std::jthread([this, runId, live, started = Clock::now()](std::stop_token stop) {
        work(runId, live, started, stop);
    });
    runs_.push_back(std::move(run));
    if (!live) {
        emit runStarted();  // a click's pattern goes to the history, a live run's does not
    }
}

void MatchRunner::stopRuns() {
    for (auto& run : runs_) {
        run->thread.request_stop();
    }
    if (const auto close = std::exchange(closeMessage_, nullptr)) {
        close();  // the superseded run's box
    }
    endBusy();
}

bool MatchRunner::isCurrent(int runId) const {
    return runId == currentRun_;
}

void MatchRunner::sourceChanged() {
    source_.reset();
}

void MatchRunner::endBusy() {
    busyDelay_.stop();
    view_.setBusy(false);
}

void MatchRunner::reap(int runId) {
    if (isCurrent(runId)) {
        endBusy();
    }
    for (auto it = runs_.begin(); it != runs_.end(); ++it) {
        if ((*it)->id == runId) {
            (*it)->thread.join();
            runs_.erase(it);
            break;
        }
    }
    emit runFinished(runId);
}

template <class F>
bool MatchRunner::handOver(int runId, const std::stop_token& stop, F&& f) {
    if (stop.stop_requested()) {
        return false;
    }
    auto completion = std::make_shared<Completion>();
    // The step runs only while this run is still the current one; the check happens on the
    // user-interface thread, where a newer click changes currentRun_, so a superseded worker's
    // step never reaches the view (and never touches the worker's stack once it has given up).
    QMetaObject::invokeMethod(
        this,
        [this, runId, completion, &f]() {
            if (!isCurrent(runId)) {
                completion->finish(false);
                return;
            }
            f();
            // The worker is released from a zero timer, not at once: its next step would
            // otherwise be posted before the event loop has served timers and input, and
            // back-to-back row batches would keep the loop busy for several of them in a row.
            auto* release = new QTimer(this);
            release->setSingleShot(true);
            connect(release, &QTimer::timeout, this, [completion, release] {
                completion->finish(true);
                release->deleteLater();
            });
            release->start(0);
        },
        Qt::QueuedConnection);
    return completion->wait(stop);
}

bool MatchRunner::report(int runId, bool live, const std::stop_token& stop, const QString& status,
                         const QString& text, const QString& detail) {
    auto closed = std::make_shared<Completion>();
    const bool shown = handOver(runId, stop, [&] {
        view_.showStatus(status);
        if (live) {
            closed->finish(true);
            return;
        }
        endBusy();  // the run now waits for the user
        closeMessage_ = view_.showMessageModeless(text, MessageIcon::Error, detail,
                                                  [closed] { closed->finish(true); });
    });
    return shown && closed->wait(stop);
}

void MatchRunner::work(int runId, bool live, Clock::time_point started, std::stop_token stop) {
    runMatch(runId, live, started, stop);
    QMetaObject::invokeMethod(
        this, [this, runId] { reap(runId); }, Qt::QueuedConnection);
}

void MatchRunner::runMatch(int runId, bool live, Clock::time_point started,
                           const std::stop_token& stop) {
    正则表达式类 regex;
    regex.setStopToken(stop);
    const auto elapsed = [started] {
        return QStringLiteral(" · %1 ms")
            .arg(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started)
                     .count());
    };

    MatchView::Inputs inputs;
    std::shared_ptr<SourceSubject> source;
    if (!handOver(runId, stop, [&] {
            view_.clearResults();
            inputs = view_.readInputs();
            if (!source_) {
                source_ = std::make_shared<SourceSubject>(view_.sourceText(),
                                                          SourceSubject::Keep::SubjectOnly);
            }
            source = source_;
        })) {
        return;
    }

    if (const RegexFailure refused = checkPatternCharacters(utf16View(inputs.pattern));
        refused.kind != RegexFailure::Kind::None) {
        report(runId, live, stop, failureSummary(refused, {}), QStringLiteral("正则创建失败!"),
               failureDetail(refused, {}));
        return;
    }

    bool created;
    // Kept for the place of a failure; the regex class holds the same text meanwhile.
    std::shared_ptr<const std::u16string> searched;
    {
        std::shared_ptr<const std::u16string> subject = source->subject();
        searched = subject;
        source.reset();
        const Text pattern = toText(inputs.pattern, true);
        inputs.pattern.clear();
        created = regex.创建(pattern, std::move(subject), inputs.caseSensitive, true, true,
                             inputs.replaceQuotes);
    }
    if (stop.stop_requested()) {
        return;
    }
    if (!created) {
        report(runId, live, stop, failureSummary(regex.lastFailure(), *searched),
               QStringLiteral("正则创建失败!"), failureDetail(regex.lastFailure(), *searched));
        return;
    }

    searched.reset();
    const int count = regex.取匹配数量();
    if (count == 0) {
        if (report(runId, live, stop, QStringLiteral("无匹配的文本") + elapsed(),
                   QStringLiteral("无匹配的文本,请尝试检查"), {}) &&
            !live) {
            handOver(runId, stop, [&] { view_.setCurrentPage(0); });
        }
        return;
    }

    const int groups = regex.取子匹配数量();
    if (!handOver(runId, stop, [&] {
            if (!live) {
                view_.setCurrentPage(1);
            }
            for (int j = 1; j <= groups; ++j) {
                view_.appendResultColumn(QStringLiteral("子匹配文本") + QString::number(j), 100);
            }
        })) {
        return;
    }

    const std::shared_ptr<const MatchCollection> matches = regex.matches();
    for (int shown = 0; shown < count;) {
        shown += std::min(count - shown, std::clamp(shown, kFirstRowBatch, kMaxRowBatch));
        if (!handOver(runId, stop, [&] {
                view_.showResultRows(matches, shown);
                if (shown == count) {
                    view_.showStatus(QStringLiteral("%1 个匹配").arg(count) + elapsed());
                }
            })) {
            return;
        }
    }
}
