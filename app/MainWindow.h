#pragma once

#include <memory>

#include <QMainWindow>
#include <QPointer>

#include "Frame.h"
#include "MainControls.h"

class BuilderHandler;
class BuilderWindowView;
class CopyHandler;
class ExportHandler;
class FetchRunner;
class HistoryHandler;
class LiveMatch;
class QMenu;
class ReplaceWindow;
class MatchRunner;
class MatchWindowView;
class NavigationHandler;
class NavigationWindowView;
class ResultsModel;
class SnippetHandler;
class SnippetWindowView;
class SourceFetchView;
class SyntaxReferenceWindow;
class UserDialogs;
class WindowKeys;

// The main window "正则匹配工具": the controls of its definition, the layout rule, and the
// bindings of control events to the handlers of each subsystem, which reach the window through
// their views. User-interface thread only.
class MainWindow : public QMainWindow, public SystemWindow {
    Q_OBJECT

public:
    // dialogs must outlive the window.
    MainWindow(Frame& frame, UserDialogs& dialogs);
    ~MainWindow() override;

    // SystemWindow
    QWidget* widget() override { return this; }
    void onSizeChanged() override;
    QSize designSize() const override { return {689, 477}; }

    // The client area: below the menu bar, status bar included.
    QWidget* clientArea() const { return client_; }
    ResultsModel& resultsModel() const { return *results_; }
    MatchRunner& matchRunner() const { return *runner_; }
    FetchRunner& fetchRunner() const { return *fetcher_; }
    ExportHandler& exportHandler() const { return *export_; }
    LiveMatch& liveMatch() const { return *live_; }

protected:
    // The client area's size changes; key presses and right clicks in the results table.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindEvents();
    void bindLiveMatch(QMenu& menu);
    void applyLayoutRule(int w, int h);
    // The smallest client area at which the layout rule makes no two controls overlap.
    QSize minimumClientSize() const;
    void showAbout();
    // The menus 历史 and 语法 and what they open.
    void addPatternMenus();
    void showSyntaxReference();
    void showReplace();

    Frame& frame_;
    UserDialogs& dialogs_;
    QWidget* client_ = nullptr;
    ResultsModel* results_ = nullptr;
    MainControls c_;

    // Declared after the controls they use and destroyed before them.
    std::unique_ptr<MatchWindowView> matchView_;
    std::unique_ptr<MatchRunner> runner_;
    LiveMatch* live_ = nullptr;        // a child of the window
    QPointer<ReplaceWindow> replace_;  // a child of the window, made when first opened
    std::unique_ptr<SnippetWindowView> snippetView_;
    std::unique_ptr<SnippetHandler> snippet_;
    std::unique_ptr<BuilderWindowView> builderView_;
    std::unique_ptr<BuilderHandler> builder_;
    std::unique_ptr<CopyHandler> copy_;
    std::unique_ptr<NavigationWindowView> navigationView_;
    std::unique_ptr<NavigationHandler> navigation_;
    std::unique_ptr<SourceFetchView> fetchView_;
    std::unique_ptr<FetchRunner> fetcher_;  // goes before fetchView_
    std::unique_ptr<ExportHandler> export_;
    std::unique_ptr<WindowKeys> keys_;
    std::unique_ptr<HistoryHandler> history_;
    // Made on first use; destroyed before the controls.
    QPointer<SyntaxReferenceWindow> syntaxReference_;
};

// Loads the main window through the frame (created event, first layout, centred, shown).
// Null when it could not be created.
MainWindow* loadMainWindow(Frame& frame, UserDialogs& dialogs);
