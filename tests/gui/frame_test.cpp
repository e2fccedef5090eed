// The frame: exit actions, the modal about window and the end of the program.
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "AboutWindow.h"
#include "EditorControl.h"
#include "FakeDialogs.h"
#include "FetchRunner.h"
#include "Frame.h"
#include "MainWindow.h"
#include "MatchRunner.h"
#include "Translation.h"

namespace {

QStringList exitLog;
void exitA() {
    exitLog << "a";
}
void exitB() {
    exitLog << "b";
}

}  // namespace

class FrameTest : public QObject {
    Q_OBJECT

private slots:
    // Registering exitA twice still logs only "a", "b", so a repeated registration runs once. The
    // check after the scope shows that destroying the frame does not run the actions a second
    // time.
    void exitActionsRunOnceInTheOrderOfRegistration() {
        exitLog.clear();
        {
            Frame frame;
            frame.registerExitAction(exitA);
            frame.registerExitAction(exitB);
            frame.registerExitAction(exitA);
            // No window: the loop is not entered, the actions run, the exit code is 0.
            QCOMPARE(frame.run(), 0);
            QCOMPARE(exitLog, QStringList({"a", "b"}));
        }
        QCOMPARE(exitLog, QStringList({"a", "b"}));
    }

    void failedWindowIsNotLoaded() {
        Frame frame;
        // A factory that returns nullptr makes loadWindow return false, and the frame keeps no
        // window, so windowCount stays 0.
        QVERIFY(!frame.loadWindow([] { return nullptr; }, false));
        QCOMPARE(frame.windowCount(), 0);
    }

    void standardButtonsReadInChinese() {
        // The translation must load before the box is built. Otherwise the Yes and No buttons keep
        // their untranslated text, and the comparisons below fail.
        QVERIFY(loadToolkitTranslation());
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("是否UTF8编码"), QStringLiteral("x"),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
    }

    void processPendingEventsHandlesWhatWaits() {
        Frame frame;
        bool ran = false;
        // The queued call only waits in the event queue, and run() is never entered. So ran
        // becomes true only if processPendingEvents delivers what is already queued.
        QMetaObject::invokeMethod(
            this, [&] { ran = true; }, Qt::QueuedConnection);
        frame.processPendingEvents();
        QVERIFY(ran);
    }

    void processPendingEventsLeavesAQuitRequestQueued() {
        FakeDialogs dialogs;
        Frame frame;
        MainWindow* main = loadMainWindow(frame, dialogs);
        bool nestedLoopRan = false;
        // The timer fires once run() has started the event loop. Deleting the last window inside
        // it posts a quit. Because the nested loop still runs afterwards and run() still returns
        // 0, processPendingEvents must have left that quit queued rather than acting on it.
        QTimer::singleShot(0, main, [&] {
            delete main;  // the last window: a request to quit is posted
            frame.processPendingEvents();
            // A nested loop (a dialog's) still runs after it; the quit comes once it is over.
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                nestedLoopRan = true;
                loop.quit();
            });
            loop.exec();
        });
        QCOMPARE(frame.run(), 0);
        QVERIFY(nestedLoopRan);
        QCOMPARE(frame.windowCount(), 0);
    }

    void aboutWindowIsModalAndCentred() {
        FakeDialogs dialogs;
        Frame frame;
        MainWindow* main = loadMainWindow(frame, dialogs);
        // The index chain picks the first action of the first menu, which opens the about window.
        // A change in menu order sends the trigger elsewhere.
        QAction* author = main->menuBar()->actions()[0]->menu()->actions()[0];

        // The window is opened twice, so a second opening must be modal, centred and closable in
        // the same way as the first.
        for (int opening = 0; opening < 2; ++opening) {
            bool checked = false;
            // The single shot fires inside the modal loop that trigger() starts, while the about
            // window is open. If no AboutWindow is the active modal widget, checked stays false
            // and the test fails.
            QTimer::singleShot(0, [&] {
                auto* about = qobject_cast<AboutWindow*>(QApplication::activeModalWidget());
                if (about == nullptr) {
                    return;
                }
                const QRect screen = about->screen()->geometry();
                const QSize outer = about->designSize();
                // The outer design size is centred on the screen. For example, a 1920x1080 screen
                // and a 600x400 window give the point (660, 340).
                const QPoint centred((screen.width() - outer.width()) / 2,
                                     (screen.height() - outer.height()) / 2);
                // A blank title, never an empty one (which shows the program's name).
                const QString title = about->windowHandle()->title();
                checked = !title.isEmpty() && title.trimmed().isEmpty() && !main->isEnabled() &&
                          about->frameGeometry() == QRect(centred, outer) &&
                          !(about->windowFlags() & Qt::WindowMaximizeButtonHint);
                auto* picture = about->findChild<PictureBox*>(QStringLiteral("图片框2"));
                checked = checked && picture->geometry() == QRect(237, -9, 240, 248) &&
                          picture->pictureRect() == QRect(0, 4, 240, 240);
                auto* caption = about->findChild<QLabel*>(QStringLiteral("透明标签1"));
                auto* notice = about->findChild<QLabel*>(QStringLiteral("透明标签4"));
                checked = checked && caption->text() == QStringLiteral("自愿打赏") &&
                          caption->palette().color(QPalette::WindowText) == Qt::black &&
                          notice->palette().color(QPalette::WindowText) == Qt::black;
                // A click on the main window does nothing while the about window is open.
                QTest::mouseClick(main->findChild<QPushButton*>(QStringLiteral("按钮7")),
                                  Qt::LeftButton);
                about->close();
            });
            author->trigger();  // returns once the about window is closed
            QVERIFY(checked);
            QVERIFY(main->isEnabled());
            // No fake dialog was shown, so the click on 按钮7 made while the about window was modal
            // opened nothing.
            QVERIFY(dialogs.shown.empty());
            // Closing the about window leaves only the main window counted by the frame.
            QCOMPARE(frame.windowCount(), 1);
        }
    }

    void closingTheMainWindowEndsTheProgramWhileAWorkerRuns() {
        FakeDialogs dialogs;
        Frame frame;
        MainWindow* main = loadMainWindow(frame, dialogs);
        // The directory is removed when this object is destroyed. It is declared before run() so
        // it outlives the whole run.
        const QTemporaryDir settings;  // the run's pattern goes to the history there
        main->fetchRunner().setSettingsDirectory(QFile::encodeName(settings.path()).toStdString());
        QString big;
        // About three million characters keep the match run busy long enough that it is still
        // active when the close timer fires.
        big.reserve(4'000'000);
        while (big.size() < 3'000'000) {
            big += QStringLiteral("word 中文 12-34\n");
        }
        main->findChild<EditorControl*>(QStringLiteral("超级编辑框1"))->setPlainText("(\\w)(\\w*)");
        main->findChild<EditorControl*>(QStringLiteral("超级编辑框2"))->setPlainText(big);
        QTest::mouseClick(main->findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
        int runningAtClose = -1;
        QTimer::singleShot(0, main, [&] {
            // The count is read before closing and must be 1, meaning the run started by the 按钮1
            // click is still working. run() returning 0 then shows the close ends the program
            // despite the active worker.
            runningAtClose = main->matchRunner().activeRuns();
            main->close();
        });
        QCOMPARE(frame.run(), 0);
        QCOMPARE(runningAtClose, 1);
        QCOMPARE(frame.windowCount(), 0);
    }
};

// QTEST_MAIN supplies main(), creating the application object and running each private slot in
// turn.
QTEST_MAIN(FrameTest)
#include "frame_test.moc"
