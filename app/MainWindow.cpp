#include "MainWindow.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>

#include "AboutWindow.h"
#include "KeywordBuilder.h"
#include "MatchRunner.h"
#include "PlainTextMirror.h"
#include "ResultsModel.h"
#include "SnippetGenerator.h"
#include "SuperEditor.h"
#include "TextOps.h"
#include "TextQt.h"
#include "UserDialogs.h"

namespace {

constexpr int kNoPage = -1;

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

template <class W>
W* make(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel* makeLabel(QWidget* parent, const char* name, QRect r, const QString& text, QColor color) {
    auto* label = make<QLabel>(parent, name, r.x(), r.y(), r.width(), r.height());
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, QRect r, const QString& caption) {
    auto* button = make<QPushButton>(parent, name, r.x(), r.y(), r.width(), r.height());
    button->setText(caption);
    button->setAutoDefault(false);
    return button;
}

// Selected text keeps its highlight only while the widget has the focus.
void hideInactiveSelection(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Inactive, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Inactive, QPalette::Text));
    w->setPalette(p);
}

QLineEdit* makeLineEdit(QWidget* parent, const char* name, QRect r) {
    auto* edit = make<QLineEdit>(parent, name, r.x(), r.y(), r.width(), r.height());
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    edit->setPalette(p);
    hideInactiveSelection(edit);
    return edit;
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
    createControls();
    sourceText_ = new PlainTextMirror(超级编辑框2->document(), 超级编辑框2->document());
    runner_ = std::make_unique<MatchRunner>(static_cast<MatchView&>(*this));
    bindEvents();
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
    // Workers hand their steps to this window: stop and join them before any control goes.
    runner_.reset();
}

void MainWindow::createControls() {
    QWidget* win = client_;
    选择夹1 = make<QTabWidget>(win, "选择夹1", 8, 129, 664, 262);
    for (const char* title : {"源文本", "匹配结果", "生成代码", "贪婪模式"}) {
        选择夹1->addTab(new QWidget, QString::fromUtf8(title));
    }
    QWidget* tab = 选择夹1;

    分组框2 = make<QGroupBox>(win, "分组框2", 489, -2, 176, 40);
    选择框1 = make<QCheckBox>(分组框2, "选择框1", 102, 14, 71, 16);
    选择框1->setText(QStringLiteral("替换引号"));
    选择框1->setChecked(true);
    选择框2 = make<QCheckBox>(分组框2, "选择框2", 8, 13, 87, 16);
    选择框2->setText(QStringLiteral("区分大小写"));
    选择框2->setChecked(true);

    状态条1 = new QStatusBar(win);
    状态条1->setObjectName(QStringLiteral("状态条1"));
    状态条1->setSizeGripEnabled(true);
    状态条1->setAutoFillBackground(true);  // it lies in front of the tab control

    分组框1 = make<QGroupBox>(tab, "分组框1", 414, 25, 240, 32);
    透明标签1 =
        makeLabel(分组框1, "透明标签1", {7, 10, 56, 16}, QStringLiteral("取码模式:"), Qt::black);
    单选框_模式3 = make<QRadioButton>(分组框1, "单选框_模式3", 182, 11, 56, 16);
    单选框_模式3->setText(QStringLiteral("模式3"));
    单选框_模式1 = make<QRadioButton>(分组框1, "单选框_模式1", 66, 11, 56, 16);
    单选框_模式1->setText(QStringLiteral("模式1"));
    单选框_模式1->setChecked(true);
    单选框_模式2 = make<QRadioButton>(分组框1, "单选框_模式2", 124, 11, 56, 16);
    单选框_模式2->setText(QStringLiteral("模式2"));

    透明标签_提示 =
        makeLabel(win, "透明标签_提示", {180, 4, 192, 32}, QString(), QColor(192, 192, 192));
    按钮7 = makeButton(win, "按钮7", {96, 2, 64, 32}, QStringLiteral("复制"));
    按钮_生成代码 = makeButton(tab, "按钮_生成代码", {573, 27, 80, 24}, QStringLiteral("生成代码"));
    按钮_生成代码->setDefault(true);
    按钮10 = makeButton(tab, "按钮10", {227, 32, 72, 24}, QStringLiteral("后找"));
    超级编辑框3 = make<SuperEditor>(tab, "超级编辑框3", 8, 32, 120, 24);
    按钮9 = makeButton(tab, "按钮9", {142, 32, 72, 24}, QStringLiteral("前找"));
    按钮6 = makeButton(tab, "按钮6", {309, 32, 72, 24}, QStringLiteral("网络URL"));
    按钮5 = makeButton(tab, "按钮5", {356, 85, 88, 24}, QStringLiteral("加入匹配"));
    按钮4 = makeButton(tab, "按钮4", {240, 85, 88, 24}, QStringLiteral("复制"));
    按钮3 = makeButton(tab, "按钮3", {128, 85, 88, 24}, QStringLiteral("清空"));
    按钮2 = makeButton(tab, "按钮2", {16, 85, 88, 24}, QStringLiteral("加入"));

    编辑框3 = make<QPlainTextEdit>(tab, "编辑框3", 13, 126, 632, 90);
    编辑框3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    编辑框3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    编辑框3->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    {
        QPalette p = 编辑框3->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        编辑框3->setPalette(p);
        hideInactiveSelection(编辑框3);
    }
    编辑框2 = makeLineEdit(tab, "编辑框2", {355, 38, 297, 24});
    编辑框1 = makeLineEdit(tab, "编辑框1", {83, 38, 168, 24});
    const QColor keywordColour(88, 48, 224);
    透明标签3 =
        makeLabel(tab, "透明标签3", {283, 38, 64, 24}, QStringLiteral("后关键词："), keywordColour);
    透明标签2 =
        makeLabel(tab, "透明标签2", {11, 38, 64, 24}, QStringLiteral("前关键词："), keywordColour);
    按钮12 = makeButton(tab, "按钮12", {8, 26, 48, 24}, QStringLiteral("复制"));
    超级编辑框4 = make<SuperEditor>(tab, "超级编辑框4", 8, 57, 648, 191);
    超级编辑框4->setPlainText(QStringLiteral("当前未生成代码"));
    超级编辑框2 = make<SuperEditor>(tab, "超级编辑框2", 8, 62, 648, 192);
    超级编辑框1 = make<SuperEditor>(win, "超级编辑框1", 8, 40, 664, 72);

    超级列表框1 = make<QTableView>(tab, "超级列表框1", 8, 32, 648, 214);
    超级列表框1->setModel(results_);
    超级列表框1->setSelectionBehavior(QAbstractItemView::SelectRows);
    超级列表框1->setSelectionMode(QAbstractItemView::SingleSelection);
    超级列表框1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    超级列表框1->setShowGrid(false);
    超级列表框1->setWordWrap(false);
    超级列表框1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    {
        QPalette p = 超级列表框1->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        超级列表框1->setPalette(p);
        hideInactiveSelection(超级列表框1);
    }
    QHeaderView* rows = 超级列表框1->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(超级列表框1->fontMetrics().height() + 4);
    QHeaderView* header = 超级列表框1->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(0);
    超级列表框1->setColumnWidth(0, 50);
    超级列表框1->setColumnWidth(1, 200);

    按钮1 = makeButton(win, "按钮1", {8, 2, 64, 32}, QStringLiteral("匹配"));

    // clang-format off
    definition_ = {
        {选择框1, kNoPage},     {选择框2, kNoPage},      {分组框2, kNoPage},
        {状态条1, kNoPage},     {透明标签1, kNoPage},    {单选框_模式3, kNoPage},
        {单选框_模式1, kNoPage}, {单选框_模式2, kNoPage}, {分组框1, 0},
        {透明标签_提示, kNoPage}, {按钮7, kNoPage},        {按钮_生成代码, 2},
        {按钮10, 0},            {超级编辑框3, 0},        {按钮9, 0},
        {按钮6, 0},             {按钮5, 3},              {按钮4, 3},
        {按钮3, 3},             {按钮2, 3},              {编辑框3, 3},
        {编辑框2, 3},           {编辑框1, 3},            {透明标签3, 3},
        {透明标签2, 3},         {按钮12, 2},             {超级编辑框4, 2},
        {超级编辑框2, 0},       {超级列表框1, 1},        {选择夹1, kNoPage},
        {按钮1, kNoPage},
    };
    // clang-format on
    // An earlier control lies in front of a later one with the same parent.
    for (auto it = definition_.rbegin(); it != definition_.rend(); ++it) {
        it->first->raise();
    }
    showPageControls(0);
}

void MainWindow::bindEvents() {
    connect(选择夹1, &QTabWidget::currentChanged, this, &MainWindow::showPageControls);
    connect(按钮1, &QPushButton::clicked, runner_.get(), &MatchRunner::start);
    connect(超级编辑框2->document(), &QTextDocument::contentsChanged, runner_.get(),
            &MatchRunner::sourceChanged);
    connect(按钮7, &QPushButton::clicked, this, &MainWindow::copyPattern);
    connect(按钮12, &QPushButton::clicked, this, &MainWindow::copyCode);
    connect(按钮_生成代码, &QPushButton::clicked, this, &MainWindow::generateCode);
    connect(按钮2, &QPushButton::clicked, this, &MainWindow::addExpression);
    connect(按钮3, &QPushButton::clicked, this, &MainWindow::clearExpression);
    connect(按钮4, &QPushButton::clicked, this, &MainWindow::copyExpression);
    connect(按钮5, &QPushButton::clicked, this, &MainWindow::addExpressionAndMatch);
}

void MainWindow::showPageControls(int page) {
    for (const auto& [widget, onPage] : definition_) {
        if (onPage != kNoPage) {
            widget->setVisible(onPage == page);
        }
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        applyLayoutRule(client_->width(), client_->height());
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::onSizeChanged() {
    // Before the first show the main window's layout has not placed the client area yet.
    layout()->activate();
    applyLayoutRule(client_->width(), client_->height());
}

void MainWindow::applyLayoutRule(int w, int h) {
    超级编辑框1->resize(w - 15, 超级编辑框1->height());
    超级编辑框2->resize(w - 30, h);
    选择夹1->resize(w - 15, h);
    超级列表框1->resize(w - 30, h);
    超级编辑框4->resize(w - 30, h);
    编辑框3->resize(w - 30, h);
    分组框1->move(w - 270, 分组框1->y());
    分组框2->move(w - 184, 分组框2->y());
    按钮_生成代码->move(w - 100, 按钮_生成代码->y());
    // The status bar always runs along the bottom edge, over the full width.
    const int barHeight = 状态条1->sizeHint().height();
    状态条1->setGeometry(0, h - barHeight, w, barHeight);
}

// ---- Match view -------------------------------------------------------------------------------

QString MainWindow::patternText() const {
    return 超级编辑框1->plainText();
}

MatchView::Inputs MainWindow::readInputs() const {
    Inputs in;
    in.pattern = 超级编辑框1->plainText();
    in.caseSensitive = 选择框2->isChecked();
    in.replaceQuotes = 选择框1->isChecked();
    return in;
}

QString MainWindow::sourceText() const {
    return sourceText_->text();
}

void MainWindow::showMessage(const QString& text, MessageIcon icon) {
    dialogs_.message(text, icon);
}

void MainWindow::showMessageModeless(const QString& text, MessageIcon icon, const QString& detail,
                                     std::function<void()> closed) {
    dialogs_.messageModeless(text, icon, detail, std::move(closed));
}

void MainWindow::clearResults() {
    results_->clearRows();
    results_->keepColumns(2);
}

void MainWindow::setCurrentPage(int page) {
    选择夹1->setCurrentIndex(page);
}

void MainWindow::setBusy(bool busy) {
    if (busy) {
        client_->setCursor(Qt::BusyCursor);
    } else {
        client_->unsetCursor();
    }
}

void MainWindow::appendResultColumn(const QString& title, int width) {
    results_->appendColumn(title);
    超级列表框1->setColumnWidth(results_->columnCount() - 1, width);
}

void MainWindow::showResultRows(const std::shared_ptr<const MatchCollection>& matches,
                                int rowCount) {
    results_->showRows(matches, rowCount);
}

// ---- Buttons ----------------------------------------------------------------------------------

void MainWindow::copyPattern() {
    if (compareText(超级编辑框1->text(), Text()) == 0) {
        dialogs_.message(QStringLiteral("复制个猫猫！！内容都没！"), MessageIcon::None);
        return;
    }
    dialogs_.setClipboardText(toQString(超级编辑框1->text()));
    透明标签_提示->setText(QStringLiteral("复制成功！"));
}

void MainWindow::copyCode() {
    if (compareText(超级编辑框4->text(), Text()) == 0) {
        return;
    }
    dialogs_.setClipboardText(toQString(超级编辑框4->text()));
}

void MainWindow::generateCode() {
    选择夹1->setCurrentIndex(2);
    const GeneratedSnippet snippet =
        generateSnippet(超级编辑框2->text(), 超级编辑框1->text(), 选择框2->isChecked());
    if (snippet.quoteFound) {
        超级编辑框1->setText(snippet.pattern);
        选择框1->setChecked(true);
    }
    超级编辑框4->setText(snippet.code);
    超级编辑框4->setFocus();
}

void MainWindow::addExpression() {
    const std::optional<Text> expression =
        buildExpression(toText(编辑框1->text()), toText(编辑框2->text()));
    if (!expression) {
        dialogs_.message(QString::fromUtf8(kMissingKeywordMessage), MessageIcon::None);
        return;
    }
    编辑框3->setPlainText(toQString(*expression));
}

void MainWindow::clearExpression() {
    编辑框3->clear();
}

void MainWindow::copyExpression() {
    dialogs_.setClipboardText(toQString(toText(编辑框3->toPlainText(), true)));
}

void MainWindow::addExpressionAndMatch() {
    const Text expression = toText(编辑框3->toPlainText(), true);
    if (compareText(expression, Text()) == 0) {
        dialogs_.message(QString::fromUtf8(kMissingKeywordMessage), MessageIcon::None);
        return;
    }
    超级编辑框1->setText(expression);
    runner_->start();
}

void MainWindow::showAbout() {
    frame_.loadWindow([] { return new AboutWindow; }, true);
}
