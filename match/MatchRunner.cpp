#include "MatchRunner.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <utility>

#include "CodePage.h"
#include "PatternCharacters.h"
#include "RegexClass.h"
#include "SourceSubject.h"
#include "TextOps.h"
#include "TextQt.h"

namespace {

// One hand-over from a worker to the user-interface thread: the worker waits until the
// user-interface thread has finished (or skipped) the step, or until the run is stopped.
class Completion {
public:
    void finish(bool performed) {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
            performed_ = performed;
        }
        cv_.notify_all();
    }

    // True when the step was performed; false when it was skipped or the run was stopped.
    bool wait(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, stop, [this] { return done_; });
        return done_ && performed_;
    }

private:
    std::mutex mutex_;
    std::condition_variable_any cv_;
    bool done_ = false;       // guarded by mutex_
    bool performed_ = false;  // guarded by mutex_
};

// Where offset lies in subject, as "第 L 行第 C 列": lines and columns count from 1, every unit
// is one column, and CR LF, a lone CR and a lone LF each end a line.
QString placeInText(std::u16string_view subject, std::size_t offset) {
    offset = std::min(offset, subject.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        const char16_t c = subject[i];
        if (c == u'\n' || (c == u'\r' && (i + 1 == subject.size() || subject[i + 1] != u'\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    return QStringLiteral("第 %1 行第 %2 列").arg(line).arg(offset - lineStart + 1);
}

// The reason of a failed run, for the message's second part; subject is the searched text.
QString failureDetail(const RegexFailure& failure, std::u16string_view subject) {
    const auto limit = [&](const QString& reason) {
        if (failure.subjectOffset < 0) {
            return reason + QStringLiteral("，匹配已中止。");
        }
        return reason + QStringLiteral("：在") +
               placeInText(subject, static_cast<std::size_t>(failure.subjectOffset)) +
               QStringLiteral("处放弃");
    };
    switch (failure.kind) {
        case RegexFailure::Kind::Compile:
            return QStringLiteral("%1\n出错位置：%2\n%3")
                .arg(QString::fromStdU16String(failure.reason),
                     failure.position > 0 ? QStringLiteral("第 %1 个字符之后").arg(failure.position)
                                          : QStringLiteral("开头"),
                     QString::fromStdU16String(failure.excerpt));
        case RegexFailure::Kind::MatchLimit:
            return limit(QStringLiteral("回溯次数超出上限"));
        case RegexFailure::Kind::DepthLimit:
            return limit(QStringLiteral("匹配所需的栈空间超出上限"));
        case RegexFailure::Kind::Other:
            return QString::fromStdString(failure.message);
        case RegexFailure::Kind::None:
        case RegexFailure::Kind::Cancelled:
            break;
    }
    return {};
}

}  // namespace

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
    // Emptiness is that of the code-page text: a pattern of U+0000 converts to the empty text.
    if (compareText(toText(view_.patternText(), true), Text()) == 0) {
        view_.showMessage(QStringLiteral("匹配个狗狗！！还没内容呢！"), MessageIcon::None);
        return;
    }
    for (auto& run : runs_) {
        run->thread.request_stop();
    }
    if (const auto close = std::exchange(closeMessage_, nullptr)) {
        close();  // the superseded run's box
    }
    endBusy();
    busyDelay_.start();
    const int runId = ++currentRun_;
    auto run = std::make_unique<Run>();
    run->id = runId;
    run->thread = std::jthread([this, runId](std::stop_token stop) { work(runId, stop); });
    runs_.push_back(std::move(run));
    emit runStarted();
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

bool MatchRunner::showMessageAndWait(int runId, const std::stop_token& stop, const QString& text,
                                     const QString& detail) {
    auto closed = std::make_shared<Completion>();
    const bool shown = handOver(runId, stop, [&] {
        endBusy();  // the run now waits for the user
        closeMessage_ = view_.showMessageModeless(text, MessageIcon::Error, detail,
                                                  [closed] { closed->finish(true); });
    });
    return shown && closed->wait(stop);
}

void MatchRunner::work(int runId, std::stop_token stop) {
    runMatch(runId, stop);
    QMetaObject::invokeMethod(
        this, [this, runId] { reap(runId); }, Qt::QueuedConnection);
}

void MatchRunner::runMatch(int runId, const std::stop_token& stop) {
    正则表达式类 regex;
    regex.setStopToken(stop);

    MatchView::Inputs inputs;
    std::shared_ptr<SourceSubject> source;
    if (!handOver(runId, stop, [&] {
            view_.clearResults();
            inputs = view_.readInputs();
            if (!source_) {
                source_ = std::make_shared<SourceSubject>(view_.sourceText());
            }
            source = source_;
        })) {
        return;
    }

    if (const RegexFailure refused =
            checkPatternCharacters({reinterpret_cast<const char16_t*>(inputs.pattern.utf16()),
                                    static_cast<std::size_t>(inputs.pattern.size())});
        refused.kind != RegexFailure::Kind::None) {
        showMessageAndWait(runId, stop, QStringLiteral("正则创建失败!"),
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
        showMessageAndWait(runId, stop, QStringLiteral("正则创建失败!"),
                           failureDetail(regex.lastFailure(), *searched));
        return;
    }

    searched.reset();
    const int count = regex.取匹配数量();
    if (count == 0) {
        if (showMessageAndWait(runId, stop, QStringLiteral("无匹配的文本,请尝试检查"), {})) {
            handOver(runId, stop, [&] { view_.setCurrentPage(0); });
        }
        return;
    }

    const int groups = regex.取子匹配数量();
    if (!handOver(runId, stop, [&] {
            view_.setCurrentPage(1);
            for (int j = 1; j <= groups; ++j) {
                view_.appendResultColumn(QStringLiteral("子匹配文本") + QString::number(j), 100);
            }
        })) {
        return;
    }

    const std::shared_ptr<const MatchCollection> matches = regex.matches();
    for (int shown = 0; shown < count;) {
        shown += std::min(count - shown, std::clamp(shown, kFirstRowBatch, kMaxRowBatch));
        if (!handOver(runId, stop, [&] { view_.showResultRows(matches, shown); })) {
            return;
        }
    }
}
