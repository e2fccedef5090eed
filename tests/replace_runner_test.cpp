// The replace preview's worker behind a fake view: results, failures, supersession and stop.
#include <memory>

#include <QSignalSpy>
#include <QtTest>

#include "ReplaceRunner.h"

namespace {

// Stands in for the real view: hands the runner whatever the test put in inputs and records every
// preview and failure instead of showing them.
class FakeReplaceView : public ReplaceView {
public:
    // Tests edit these between starts; readInputs returns a copy of their current state.
    Inputs inputs;
    std::vector<std::shared_ptr<const ReplacePreview>> previews;
    QStringList failures;
    QStringList details;

    Inputs readInputs() const override { return inputs; }
    QString patternText() const override { return inputs.pattern; }
    // Keeps every delivered preview in arrival order so tests can count them and read the newest,
    // and hands back nullptr.
    std::shared_ptr<const ReplacePreview> showPreview(
        std::shared_ptr<const ReplacePreview> preview) override {
        previews.push_back(preview);
        return nullptr;
    }
    // Text and detail are appended together, so both lists share indices and last() of each
    // belongs to the same failure.
    void showFailure(const QString& text, const QString& detail) override {
        failures << text;
        details << detail;
    }

    // sourceRevision goes up only when the text itself changes, so re-setting the same source with
    // a new pattern or replacement keeps the old revision.
    void set(const QString& pattern, const QString& replacement, const QString& source) {
        inputs.pattern = pattern;
        inputs.replacement = replacement;
        if (source != inputs.source) {
            inputs.source = source;
            ++inputs.sourceRevision;
        }
    }
    // Zero means nothing at all reached the view, neither a preview nor a failure.
    int results() const { return static_cast<int>(previews.size()) + failures.size(); }
};

}  // namespace

class ReplaceRunnerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeReplaceView> view_;
    std::unique_ptr<ReplaceRunner> runner_;

    // Starts a run and waits until every worker has ended.
    bool runToEnd() {
        runner_->start();
        // qWaitFor keeps processing events while it polls, so results queued for the view are
        // delivered before it returns; after 20 s it gives false and the QVERIFY at the call site
        // fails.
        return QTest::qWaitFor([&] { return runner_->activeRuns() == 0; }, 20000);
    }
    QString lastText() const {
        return view_->previews.empty() ? QString() : view_->previews.back()->replacement.text;
    }

private slots:
    // Runs before each test, so every test gets a fresh fake view and a runner bound to it.
    void init() {
        view_ = std::make_unique<FakeReplaceView>();
        runner_ = std::make_unique<ReplaceRunner>(*view_);
    }
    void cleanup() {
        // The runner was given a reference to the view, so it is destroyed first and never
        // outlives it.
        runner_.reset();
        view_.reset();
    }

    void previewHoldsTheReplacedTextAndItsCount() {
        // $2 and $1 swap the captures: "me@host" becomes "host 的 me" and "you@there" becomes
        // "there 的 you", which gives a count of 2.
        view_->set(QStringLiteral("(\\w+)@(\\w+)"), QStringLiteral("$2 的 $1"),
                   QStringLiteral("我 me@host\r\n你 you@there 😀"));
        // Editing the source directly leaves sourceRevision as set() left it; the expected text
        // below therefore uses a plain \n.
        view_->inputs.source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QVERIFY(runToEnd());
        QCOMPARE(view_->previews.size(), std::size_t{1});
        const ReplacePreview& p = *view_->previews.back();
        QCOMPARE(p.replacement.text, QStringLiteral("我 host 的 me\n你 there 的 you 😀"));
        QCOMPARE(p.replacement.count(), 2);
        // The preview carries the revision of the source it was computed from.
        QCOMPARE(p.sourceRevision, view_->inputs.sourceRevision);
        QVERIFY(view_->failures.isEmpty());
    }

    // The matches and the converted text are kept between runs: each must follow what changed.
    void followsEveryChangedInput() {
        // Each step changes one input: $& inserts the whole match, clearing caseSensitive lets "A"
        // match too, and a new source adds a third match.
        view_->set(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("aAb"));
        QVERIFY(runToEnd());
        QCOMPARE(lastText(), QStringLiteral("xAb"));
        view_->set(QStringLiteral("a"), QStringLiteral("[$&]"), QStringLiteral("aAb"));
        QVERIFY(runToEnd());
        QCOMPARE(lastText(), QStringLiteral("[a]Ab"));
        view_->inputs.caseSensitive = false;
        QVERIFY(runToEnd());
        QCOMPARE(lastText(), QStringLiteral("[a][A]b"));
        view_->set(QStringLiteral("a"), QStringLiteral("[$&]"), QStringLiteral("aaA"));
        QVERIFY(runToEnd());
        QCOMPARE(lastText(), QStringLiteral("[a][a][A]"));
        // The last two expectations show that replaceQuotes alone decides whether this pattern
        // matches across the quote.
        view_->set(QStringLiteral("a#引号"), QStringLiteral("-"), QStringLiteral("a\"b"));
        QVERIFY(runToEnd());
        QCOMPARE(lastText(), QStringLiteral("-b"));
        view_->inputs.replaceQuotes = false;
        QVERIFY(runToEnd());
        QCOMPARE(lastText(), QStringLiteral("a\"b"));
    }

    void failuresSayWhy() {
        view_->set(QString(), QStringLiteral("x"), QStringLiteral("abc"));
        // An empty pattern is rejected synchronously, so the failure is already present and no run
        // is counted.
        runner_->start();  // at once, no worker
        QCOMPARE(view_->failures, QStringList{QStringLiteral("匹配个狗狗！！还没内容呢！")});
        QCOMPARE(runner_->activeRuns(), 0);

        // The unbalanced parenthesis must produce a message that names the position after the
        // first character, and a detail that marks the spot.
        view_->set(QStringLiteral("a(b"), QStringLiteral("x"), QStringLiteral("abc"));
        QVERIFY(runToEnd());
        QVERIFY2(view_->failures.last().startsWith(QStringLiteral("正则创建失败：")),
                 qPrintable(view_->failures.last()));
        QVERIFY(view_->failures.last().contains(QStringLiteral("第 1 个字符之后")));
        QVERIFY(view_->details.last().contains(QStringLiteral("【此处】")));

        view_->set(QStringLiteral("a😀"), QStringLiteral("x"), QStringLiteral("abc"));
        QVERIFY(runToEnd());
        QVERIFY(view_->failures.last().contains(QStringLiteral("U+1F600")));

        // Nested quantifiers over 40 a's followed by "!b" hit the backtracking limit, so the run
        // reports a failure rather than hanging.
        view_->set(QStringLiteral("(a+)+b"), QStringLiteral("x"),
                   QString(40, QLatin1Char('a')) + QStringLiteral("!b"));
        QVERIFY(runToEnd());
        QCOMPARE(view_->failures.last(),
                 QStringLiteral("正则创建失败：回溯次数超出上限：在第 1 行第 1 列处放弃"));
        QVERIFY(view_->previews.empty());
    }

    // Only the newest inputs' result reaches the view, however the older run ends.
    void newerStartSupersedesTheRunUnderWay() {
        // A run that would backtrack for minutes.
        view_->set(QStringLiteral("(a+)+$"), QStringLiteral("x"),
                   QStringLiteral("aaaaaaaaaaaaaaaaaaaaaa x\n").repeated(2000));
        // Both runs signal runFinished, yet only the second one's result reaches the view.
        QSignalSpy finished(runner_.get(), &ReplaceRunner::runFinished);
        runner_->start();
        view_->set(QStringLiteral("b"), QStringLiteral("[$&]"), QStringLiteral("abc"));
        QVERIFY(runToEnd());
        QCOMPARE(finished.count(), 2);
        QVERIFY(view_->failures.isEmpty());
        QCOMPARE(view_->previews.size(), std::size_t{1});
        QCOMPARE(lastText(), QStringLiteral("a[b]c"));

        // Many starts in a row over a large text: one preview, the last one's.
        view_->previews.clear();
        // The expected values show that \w+ matches only "word" here: 200,000 matches, each
        // becoming the number, while "词" stays as it is.
        const QString big = QStringLiteral("word 词 ").repeated(200'000);
        for (int i = 0; i < 20; ++i) {
            view_->set(QStringLiteral("\\w+"), QString::number(i), big);
            runner_->start();
        }
        // runToEnd is not used here because it would start a twenty-first run.
        QVERIFY(QTest::qWaitFor([&] { return runner_->activeRuns() == 0; }, 20000));
        QCOMPARE(view_->previews.size(), std::size_t{1});
        QCOMPARE(view_->previews.back()->replacement.count(), 200'000);
        QVERIFY(lastText().startsWith(QStringLiteral("19 词 19 ")));
    }

    void stopKeepsEverythingFromTheView() {
        view_->set(QStringLiteral("(a+)+$"), QStringLiteral("x"),
                   QStringLiteral("aaaaaaaaaaaaaaaaaaaaaa x\n").repeated(2000));
        runner_->start();
        runner_->stop();
        QVERIFY(QTest::qWaitFor([&] { return runner_->activeRuns() == 0; }, 20000));
        // Stopping right after start must keep both the preview and any failure away from the
        // view.
        QCOMPARE(view_->results(), 0);
    }

    // The destructor stops and joins a worker in the middle of its work.
    void destroyedDuringARun() {
        view_->set(QStringLiteral("(a+)+b"), QStringLiteral("x"),
                   QString(40, QLatin1Char('a')) + QStringLiteral("!b"));
        runner_->start();
        runner_.reset();
        // Checked with no event loop turn, so anything already queued by the worker would not show
        // here.
        QCOMPARE(view_->results(), 0);
    }
};

QTEST_GUILESS_MAIN(ReplaceRunnerTest)
#include "replace_runner_test.moc"
