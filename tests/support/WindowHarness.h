#pragma once

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "EditorControl.h"
#include "FetchRunner.h"
#include "Frame.h"
#include "MainWindow.h"
#include "MatchRunner.h"
#include "ResultsModel.h"
#include "UserDialogs.h"

// The real main window, loaded through its own frame, with its controls found by name, the match
// runs it finishes counted, and its results table read as text. Its settings file (the URL, the
// pattern history) lies in a folder of its own that goes with it.
class WindowHarness {
public:
    // How long a run may take before a wait gives up.
    static constexpr int kRunTimeoutMs = 20000;

    explicit WindowHarness(UserDialogs& dialogs)
        : window(loadMainWindow(frame, dialogs)),
          finished(&window->matchRunner(), &MatchRunner::runFinished) {
        window->fetchRunner().setSettingsDirectory(
            QFile::encodeName(settingsDirectory.path()).toStdString());
    }

    template <class W = QWidget>
    W* control(const char* name) const {
        auto* w = window->findChild<W*>(QString::fromUtf8(name));
        if (w == nullptr) {
            qFatal("no control %s", name);
        }
        return w;
    }
    EditorControl* editor(const char* name) const { return control<EditorControl>(name); }
    ResultsModel& results() const { return window->resultsModel(); }

    void click(const char* name) const {
        QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton);
    }

    // Puts pattern into the pattern editor and source into the source editor.
    void setInputs(const QString& pattern, const QString& source) const {
        editor("超级编辑框1")->setPlainText(pattern);
        editor("超级编辑框2")->setPlainText(source);
    }

    // Clicks button and waits until that many more match runs have ended; false on a timeout.
    bool clickAndWait(const char* button = "按钮1", int runs = 1) {
        const qsizetype before = finished.count();
        click(button);
        return QTest::qWaitFor([&] { return finished.count() >= before + runs; }, kRunTimeoutMs);
    }

    // Runs pattern over the source editor's text as "匹配" does; false on a timeout.
    bool run(const QString& pattern) {
        editor("超级编辑框1")->setPlainText(pattern);
        return clickAndWait();
    }
    bool run(const QString& pattern, const QString& source) {
        setInputs(pattern, source);
        return clickAndWait();
    }

    // The results table's column titles, and the cells of row r as it shows them.
    QStringList headers() const {
        QStringList h;
        for (int c = 0; c < results().columnCount(); ++c) {
            h << results().headerData(c, Qt::Horizontal).toString();
        }
        return h;
    }
    QStringList row(int r) const {
        QStringList cells;
        for (int c = 0; c < results().columnCount(); ++c) {
            cells << results().data(results().index(r, c)).toString();
        }
        return cells;
    }

    QTemporaryDir settingsDirectory;
    Frame frame;  // destroys the window with it
    MainWindow* window;
    QSignalSpy finished;  // MatchRunner::runFinished since the window was made
};
