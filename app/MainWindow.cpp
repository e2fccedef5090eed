#include "MainWindow.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include "AboutWindow.h"
#include "BuilderHandler.h"
#include "BuilderWindowView.h"
#include "CopyHandler.h"
#include "EditorControl.h"
#include "ExportHandler.h"
#include "FetchRunner.h"
#include "HistoryHandler.h"
#include "LiveMatch.h"
#include "MatchHighlight.h"
#include "MatchRunner.h"
#include "MatchWindowView.h"
#include "NavigationHandler.h"
#include "NavigationWindowView.h"
#include "ResultsColumnFit.h"
#include "ReplaceWindow.h"
#include "ResultsModel.h"
#include "SnippetHandler.h"
#include "SnippetWindowView.h"
#include "SourceFetchView.h"
#include "SyntaxReferenceWindow.h"
#include "TextDocument.h"
#include "WindowKeys.h"

namespace {

QIcon windowIcon16() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 110, 200));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(QPen(Qt::white, 1.6));
    p.drawLine(QPointF(4, 4), QPointF(8, 8));  // a stylised ".*" mark
    p.drawLine(QPointF(8, 4), QPointF(4, 8));
    p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(11, 11.5), 1.6, 1.6);
    return QIcon(pixmap);
}

}  // namespace

MainWindow::MainWindow(Frame& frame, UserDialogs& dialogs) : frame_(frame), dialogs_(dialogs) {
    setWindowTitle(QStringLiteral("正则匹配工具"));
    setWindowIcon(windowIcon16());
    QMenu* menu = menuBar()->addMenu(QStringLiteral("关于作者"));
    QAction* author = menu->addAction(QStringLiteral("作者"));
    connect(author, &QAction::triggered, this, &MainWindow::showAbout);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);
    client_->installEventFilter(this);

    results_ = new ResultsModel(this);
    c_ = createMainControls(client_, results_);
    new MatchHighlight(*c_.超级编辑框2, *results_, *c_.超级列表框1);  // owned by the editor
    results_->setGroupColour([editor = QPointer<QWidget>(c_.超级编辑框2)](int group) {
        return editor ? MatchHighlight::groupBackground(editor->palette(), group) : QColor();
    });

    matchView_ = std::make_unique<MatchWindowView>(c_, *client_, *results_, dialogs_);
    runner_ = std::make_unique<MatchRunner>(*matchView_);
    live_ = new LiveMatch(this);
    snippetView_ = std::make_unique<SnippetWindowView>(c_);
    snippet_ = std::make_unique<SnippetHandler>(*snippetView_);
    builderView_ = std::make_unique<BuilderWindowView>(c_, *runner_, dialogs_);
    builder_ = std::make_unique<BuilderHandler>(*builderView_);
    copy_ = std::make_unique<CopyHandler>(c_, dialogs_);
    navigationView_ =
        std::make_unique<NavigationWindowView>(*this, c_, *results_, dialogs_, frame_);
    navigation_ = std::make_unique<NavigationHandler>(*navigationView_);
    fetchView_ = std::make_unique<SourceFetchView>(
        this,
        SourceFetchView::Controls{c_.单选框_模式1, c_.单选框_模式2, c_.单选框_模式3,
                                  c_.超级编辑框2},
        dialogs_);
    fetcher_ = std::make_unique<FetchRunner>(*fetchView_);
    export_ = std::make_unique<ExportHandler>(*menuBar(), *c_.超级列表框1, *results_, *c_.状态条1,
                                              dialogs_);
    history_ =
        std::make_unique<HistoryHandler>(*c_.超级编辑框1, *c_.超级编辑框1, *c_.选择框2, *c_.选择框1,
                                         *client_, [this] { return fetcher_->settingsFile(); });
    addPatternMenus();
    QMenu* tools = menuBar()->addMenu(QStringLiteral("工具"));  // after "导出"
    tools->setObjectName(QStringLiteral("工具"));
    new ResultsColumnFit(*c_.超级列表框1, *results_);  // owned by the table
    keys_ = std::make_unique<WindowKeys>(*this, c_);
    bindEvents();
    bindLiveMatch(*tools);
    QAction* replace = tools->addAction(QStringLiteral("替换…"));
    replace->setObjectName(QStringLiteral("替换…"));
    connect(replace, &QAction::triggered, this, &MainWindow::showReplace);
    client_->setMinimumSize(minimumClientSize());
    c_.超级编辑框1->setFocus();
}

MainWindow* loadMainWindow(Frame& frame, UserDialogs& dialogs) {
    MainWindow* window = nullptr;
    frame.loadWindow(
        [&] {
            window = new MainWindow(frame, dialogs);
            return window;
        },
        false);
    return window;
}

MainWindow::~MainWindow() {
    keys_.reset();
    delete replace_;  // its worker reads the controls
    // Workers hand their steps to the window: stop and join them before any control goes.
    export_.reset();
    runner_.reset();
    fetcher_.reset();
    delete syntaxReference_;
    // The controls go next, while the views and handlers bound to their signals still exist.
    delete client_;
}

void MainWindow::bindEvents() {
    connect(c_.选择夹1, &QTabWidget::currentChanged, this, [this](int page) {
        // No hidden control keeps the focus: it goes to the page's main control. It leaves the
        // old page before that is hidden, which would hand it on as if Tab had been pressed there.
        // The tab bar keeps it, so that the arrow keys step on through the pages.
        QWidget* focus = focusWidget();
        const bool onTabBar = focus == c_.选择夹1->tabBar();
        if (focus != nullptr && !onTabBar && c_.选择夹1->isAncestorOf(focus)) {
            focus->clearFocus();
        }
        c_.showPage(page);
        if (!onTabBar) {
            c_.pageFocus(page)->setFocus();
        }
    });
    // Ctrl+Tab and Ctrl+Shift+Tab step through the pages from anywhere in the window.
    const auto stepPages = [this](int step) {
        const int count = c_.选择夹1->count();
        c_.选择夹1->setCurrentIndex((c_.选择夹1->currentIndex() + step + count) % count);
    };
    for (const auto& [keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                     {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                     {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1}}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [stepPages, step] { stepPages(step); });
    }
    connect(c_.按钮1, &QPushButton::clicked, runner_.get(), &MatchRunner::start);
    connect(runner_.get(), &MatchRunner::runStarted, history_.get(), &HistoryHandler::record);
    connect(&c_.超级编辑框2->document(), &TextDocument::contentsChanged, runner_.get(),
            &MatchRunner::sourceChanged);
    connect(&c_.超级编辑框2->document(), &TextDocument::contentsChange, results_,
            &ResultsModel::sourceEdited);
    connect(c_.按钮7, &QPushButton::clicked, this, [this] { copy_->copyPattern(); });
    connect(c_.按钮12, &QPushButton::clicked, this, [this] { copy_->copyCode(); });
    connect(c_.按钮_生成代码, &QPushButton::clicked, this, [this] { snippet_->generate(); });
    connect(c_.按钮2, &QPushButton::clicked, this, [this] { builder_->addExpression(); });
    connect(c_.按钮3, &QPushButton::clicked, this, [this] { builder_->clearExpression(); });
    connect(c_.按钮4, &QPushButton::clicked, this, [this] { builder_->copyExpression(); });
    connect(c_.按钮5, &QPushButton::clicked, this, [this] { builder_->addExpressionAndMatch(); });
    connect(c_.按钮9, &QPushButton::clicked, this, [this] { navigation_->findBefore(); });
    connect(c_.按钮10, &QPushButton::clicked, this, [this] { navigation_->findAfter(); });
    connect(c_.按钮6, &QPushButton::clicked, fetcher_.get(), &FetchRunner::start);
    // A double click, or Enter on the current row (eventFilter); not `activated`, which some
    // platforms raise on a single click.
    connect(c_.超级列表框1, &QAbstractItemView::doubleClicked, this,
            [this] { navigation_->jumpToRow(); });
    c_.超级列表框1->installEventFilter(this);
    c_.超级列表框1->viewport()->installEventFilter(this);
}

void MainWindow::bindLiveMatch(QMenu& menu) {
    QAction* action = menu.addAction(QStringLiteral("实时匹配"));
    action->setObjectName(QStringLiteral("实时匹配"));
    action->setCheckable(true);
    action->setChecked(live_->isOn());
    connect(action, &QAction::triggered, live_, &LiveMatch::setOn);
    connect(live_, &LiveMatch::switched, action, &QAction::setChecked);
    connect(live_, &LiveMatch::due, runner_.get(), &MatchRunner::startLive);
    for (EditorControl* editor : {c_.超级编辑框1, c_.超级编辑框2}) {
        connect(&editor->document(), &TextDocument::contentsChanged, live_,
                &LiveMatch::inputChanged);
    }
    for (QCheckBox* option : {c_.选择框1, c_.选择框2}) {
        connect(option, &QCheckBox::toggled, live_, &LiveMatch::inputChanged);
    }
}

namespace {

// The results table's key for NavigationHandler::goToRow: Ctrl+F, whatever Meta and the keypad
// add.
bool isGoToRowKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers held =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    return key.key() == Qt::Key_F && held == Qt::ControlModifier;
}

}  // namespace

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        applyLayoutRule(client_->width(), client_->height());
    } else if (watched == c_.超级列表框1 && event->type() == QEvent::KeyPress) {
        // Raised before the table handles the key, which it then does as usual.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isGoToRowKey(*key)) {
            navigation_->goToRow();
        }
        if (key->matches(QKeySequence::Copy)) {
            export_->copySelectedRows();  // the selected rows, not the current cell
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            c_.超级列表框1->currentIndex().isValid()) {
            navigation_->jumpToRow();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == c_.超级列表框1->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // The row under the pointer becomes the current one; where there is none, no row is.
            c_.超级列表框1->setFocus(Qt::MouseFocusReason);
            navigationView_->setCurrentRow(
                c_.超级列表框1->indexAt(mouse->position().toPoint()).row());
            navigation_->copyRow();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::onSizeChanged() {
    // Before the first show the main window's layout has not placed the client area yet.
    layout()->activate();
    applyLayoutRule(client_->width(), client_->height());
}

QSize MainWindow::minimumClientSize() const {
    // 分组框1 (at W − 270) stays right of 按钮6, 分组框2 (at W − 184) right of the tip beside
    // 按钮7, and the tab control (W − 15 wide) holds 编辑框2, the control reaching furthest right
    // on a page; the lowest control on a page, 编辑框3, keeps the height of one line.
    const int w = std::max({c_.按钮6->geometry().right() + 1 + 270,
                            c_.透明标签_提示->geometry().right() + 1 + 184,
                            c_.编辑框2->geometry().right() + 1 + 15});
    const int oneLine = c_.编辑框1->height();
    const int tabHeight = kTabDesign.height() - kExpressionDesign.height() + oneLine;
    return {w, kTabDesign.top() + tabHeight + c_.状态条1->sizeHint().height()};
}

void MainWindow::applyLayoutRule(int w, int h) {
    // The status bar runs along the bottom edge over the full width. The tab control ends at its
    // top edge, and each big page control keeps its design distance to the tab control's bottom,
    // so that the last rows, lines and scroll bar ends stay reachable.
    const int barHeight = c_.状态条1->sizeHint().height();
    const int tabHeight = h - barHeight - kTabDesign.top();
    const auto pageHeight = [tabHeight](const QRect& design) {
        return tabHeight - kTabDesign.height() + design.height();
    };
    c_.超级编辑框1->resize(w - 15, c_.超级编辑框1->height());
    c_.超级编辑框2->resize(w - 30, pageHeight(kSourceDesign));
    c_.选择夹1->resize(w - 15, tabHeight);
    c_.超级列表框1->resize(w - 30, pageHeight(kResultsDesign));
    c_.超级编辑框4->resize(w - 30, pageHeight(kCodeDesign));
    c_.编辑框3->resize(w - 30, pageHeight(kExpressionDesign));
    c_.分组框1->move(w - 270, c_.分组框1->y());
    c_.分组框2->move(w - 184, c_.分组框2->y());
    c_.按钮_生成代码->move(w - 100, c_.按钮_生成代码->y());
    c_.状态条1->setGeometry(0, h - barHeight, w, barHeight);
}

void MainWindow::showReplace() {
    if (!replace_) {
        replace_ = new ReplaceWindow(c_, dialogs_, this);
    }
    replace_->show();
    replace_->raise();
    replace_->activateWindow();
}

void MainWindow::showAbout() {
    frame_.loadWindow([] { return new AboutWindow; }, true);
}

void MainWindow::addPatternMenus() {
    QMenu* history = menuBar()->addMenu(QStringLiteral("历史"));
    // The key works in the pattern editor only, so it is named here but not bound to the item.
    connect(history->addAction(QStringLiteral("匹配历史\tAlt+Down")), &QAction::triggered,
            history_.get(), &HistoryHandler::open);
    QMenu* syntax = menuBar()->addMenu(QStringLiteral("语法"));
    connect(syntax->addAction(QStringLiteral("语法速查")), &QAction::triggered, this,
            &MainWindow::showSyntaxReference);
}

void MainWindow::showSyntaxReference() {
    if (syntaxReference_ == nullptr) {
        syntaxReference_ = new SyntaxReferenceWindow(*c_.超级编辑框1, this);
    }
    syntaxReference_->show();
    syntaxReference_->raise();
    syntaxReference_->activateWindow();
}
