// Closing the main window while a run backtracks without end: the process ends on its own, with
// exit code 0. The program runs as a separate process (bench/close_during_run); how soon it ends
// after the window closes is measured by the benchmark.
#include <QProcess>
#include <QtTest>

class CloseDuringRunTest : public QObject {
    Q_OBJECT

private slots:
    void processEndsAfterTheWindowCloses() {
        QProcess program;
        program.start(QStringLiteral(CLOSE_DURING_RUN), {QStringLiteral("10")});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        // Generous bounds: loading 10 MB under the sanitizers takes a while.
        QVERIFY(program.waitForReadyRead(120000));
        QCOMPARE(program.readLine().trimmed(), QByteArray("closing"));
        const bool ended = program.waitForFinished(60000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "the process still runs a minute after its window closed");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_MAIN(CloseDuringRunTest)
#include "close_during_run_test.moc"
