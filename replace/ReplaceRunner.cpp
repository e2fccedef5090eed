/*
 * Runs each replace preview on its own worker thread and brings every step that touches the view
 * or the runner's cached state back to the user-interface thread through handOver, which queues
 * the step and blocks the worker until it has run. currentRun_ numbers the runs; a step of a run
 * that is no longer current is dropped there. source_, sourceRevision_ and matched_ carry the
 * converted source and the last matches from one run to the next, and reap joins a finished worker
 * and removes it from runs_.
 */
#include "ReplaceRunner.h"

#include <utility>

#include <QTimer>

#include "Completion.h"
#include "FailureText.h"
#include "MatchCollection.h"
#include "PatternCharacters.h"
#include "RegexClass.h"
#include "ReplacementTemplate.h"
#include "SourceSubject.h"
#include "TextOps.h"
#include "TextQt.h"

namespace {

// Lists the LFs of the preview's text, or leaves it unprepared when a CR or U+2029 would need
// the editor's own normalising.
void findLineBreaks(ReplacePreview& preview) {
    // For "a\nb\n" the list is {1, 3}; the first CR or U+2029 returns with prepared still false.
    const QString& text = preview.replacement.text;
    std::vector<int> lineBreaks;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\n') {
            lineBreaks.push_back(static_cast<int>(i));
        } else if (c == u'\r' || c == u'\u2029') {
            return;
        }
    }
    preview.lineBreaks = std::move(lineBreaks);
    preview.prepared = true;
}

}  // namespace

struct ReplaceRunner::Run {
    int id;
    std::jthread thread;
};

ReplaceRunner::ReplaceRunner(ReplaceView& view, QObject* parent) : QObject(parent), view_(view) {}

// Asks every worker to stop before joining any, so that they wind down together rather than one
// after another.
ReplaceRunner::~ReplaceRunner() {
    for (auto& run : runs_) {
        run->thread.request_stop();
    }
    for (auto& run : runs_) {
        run->thread.join();
    }
}

void ReplaceRunner::start() {
    stopRuns();
    const int runId = ++currentRun_;
    if (compareText(toText(view_.patternText(), true), Text()) == 0) {
        view_.showFailure(QStringLiteral("匹配个狗狗！！还没内容呢！"), {});
        return;
    }
    auto run = std::make_unique<Run>();
    run->id = runId;
    run->thread = std::jthread([this, runId, started = Clock::now()](std::stop_token stop) {
        work(runId, started, stop);
        // The worker cannot join its own thread, so reap is queued to the user-interface thread;
        // it cannot run before the push_back below, which happens on that same thread.
        QMetaObject::invokeMethod(
            this, [this, runId] { reap(runId); }, Qt::QueuedConnection);
    });
    runs_.push_back(std::move(run));
}

void ReplaceRunner::stop() {
    stopRuns();
    // Moving currentRun_ on makes isCurrent false for the stopped run, so any step it has already
    // queued is dropped.
    ++currentRun_;
}

void ReplaceRunner::stopRuns() {
    for (auto& run : runs_) {
        run->thread.request_stop();
    }
}

void ReplaceRunner::reap(int runId) {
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
bool ReplaceRunner::handOver(int runId, const std::stop_token& stop, F&& f) {
    if (stop.stop_requested()) {
        return false;
    }
    // Shared by the queued step and the waiting worker, so it outlives whichever of them finishes
    // last.
    auto completion = std::make_shared<Completion>();
    // Checked on the user-interface thread, where a newer start() changes currentRun_, so that a
    // superseded worker's step never reaches the view nor touches the worker's stack.
    QMetaObject::invokeMethod(
        this,
        [this, runId, completion, &f]() {
            if (!isCurrent(runId)) {
                completion->finish(false);
                return;
            }
            f();
            completion->finish(true);
        },
        Qt::QueuedConnection);
    // The worker waits here, so the locals that f refers to are still alive while f runs on the
    // user-interface thread.
    return completion->wait(stop);
}

void ReplaceRunner::fail(int runId, const std::stop_token& stop, const QString& text,
                         const QString& detail) {
    handOver(runId, stop, [&] { view_.showFailure(text, detail); });
}

void ReplaceRunner::work(int runId, Clock::time_point started, const std::stop_token& stop) {
    ReplaceView::Inputs in;
    std::shared_ptr<SourceSubject> source;
    Matched matched;
    // What the runner lets go of is freed here, on the worker: a few hundred megabytes take
    // milliseconds to give back.
    std::shared_ptr<SourceSubject> oldSource;
    if (!handOver(runId, stop, [&] {
            in = view_.readInputs();
            // A new revision makes a new source object, so the pointer comparison below then fails
            // and the cached matches are not reused.
            if (!source_ || sourceRevision_ != in.sourceRevision) {
                oldSource = std::exchange(source_, std::make_shared<SourceSubject>(in.source));
                sourceRevision_ = in.sourceRevision;
            }
            source = source_;
            if (matched_.source == source && matched_.pattern == in.pattern &&
                matched_.caseSensitive == in.caseSensitive &&
                matched_.replaceQuotes == in.replaceQuotes) {
                // Same pattern, options and source: the matching is skipped and only the replacing
                // is redone.
                matched = matched_;
            }
        })) {
        return;
    }
    in.source = QString();  // the source object holds it

    if (!matched.matches) {
        const std::u16string_view pattern = utf16View(in.pattern);
        if (const RegexFailure refused = checkPatternCharacters(pattern);
            refused.kind != RegexFailure::Kind::None) {
            fail(runId, stop, failureSummary(refused, {}), failureDetail(refused, {}));
            return;
        }
        正则表达式类 regex;
        // Lets creation stop part way; the stop is checked before the result, so that a stopped
        // run reports no failure.
        regex.setStopToken(stop);
        const std::shared_ptr<const std::u16string> subject = source->subject();
        const bool created = regex.创建(toText(in.pattern, true), subject, in.caseSensitive, true,
                                        true, in.replaceQuotes);
        if (stop.stop_requested()) {
            return;
        }
        if (!created) {
            fail(runId, stop, failureSummary(regex.lastFailure(), *subject),
                 failureDetail(regex.lastFailure(), *subject));
            return;
        }
        matched = {in.pattern, in.caseSensitive, in.replaceQuotes,
                   source,     regex.matches(),  regex.groupNames()};
    }

    // Built on every run, since the replacement text may change while the matches are reused.
    const ReplacementTemplate replacement(utf16View(in.replacement), matched.matches->groupCount(),
                                          matched.names);
    auto preview = std::make_shared<ReplacePreview>();
    preview->replacement = replaceMatches(source->editorText(), source->positions(),
                                          *matched.matches, replacement, stop);
    preview->sourceRevision = in.sourceRevision;
    switch (preview->replacement.status) {
        case Replacement::Status::Cancelled:
            return;
        case Replacement::Status::TooLong:
            fail(runId, stop,
                 QStringLiteral("替换结果太长：超过 %1 个字符").arg(kMaxReplacementLength), {});
            return;
        case Replacement::Status::Done:
            break;
    }
    findLineBreaks(*preview);
    if (stop.stop_requested()) {
        return;
    }
    // released takes the preview the view lets go of, and the swap leaves the old matches in
    // matched, so both are freed when work returns, on the worker.
    std::shared_ptr<const ReplacePreview> released;
    handOver(runId, stop, [&] {
        std::swap(matched_, matched);
        preview->elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        released = view_.showPreview(std::move(preview));
    });
}
