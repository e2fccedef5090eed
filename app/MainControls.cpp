/*
 * Builds the main window's controls at fixed pixel positions and returns their pointers in a
 * MainControls value; each widget belongs to its Qt parent. A control goes either on the window,
 * on the tab widget 选择夹1 itself rather than on one of its pages, or in a group box. definition
 * then pairs each control with its page, or with kNoPage for one shown whatever the page. showPage
 * switches pages by toggling visibility from that list, and definition's order also sets which
 * control lies in front. setTabOrder chains the focus last.
 */
#include "MainControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include "EditorControl.h"
#include "ResultsModel.h"
#include "TextDocument.h"

namespace {

// Marks a control that showPage leaves alone.
constexpr int kNoPage = -1;

template <class W>
W* make(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

template <class W>
W* make(QWidget* parent, const char* name, const QRect& r) {
    return make<W>(parent, name, r.x(), r.y(), r.width(), r.height());
}

QLabel* makeLabel(QWidget* parent, const char* name, QRect r, const QString& text, QColor color) {
    auto* label = make<QLabel>(parent, name, r.x(), r.y(), r.width(), r.height());
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Only the text colour changes; the rest of the palette stays the parent's.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, QRect r, const QString& caption) {
    auto* button = make<QPushButton>(parent, name, r.x(), r.y(), r.width(), r.height());
    button->setText(caption);
    // So the button does not become a default button when it gets the focus.
    button->setAutoDefault(false);
    return button;
}

// Selected text keeps its highlight only while the widget has the focus.
void hideInactiveSelection(QWidget* w) {
    // The inactive highlight takes the base colour and the highlighted text the plain text colour,
    // so an unfocused selection looks like ordinary text.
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
    // Set before hideInactiveSelection, which reads these colours for the inactive group.
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    edit->setPalette(p);
    hideInactiveSelection(edit);
    return edit;
}

// Tab and Shift+Tab follow the visual order: 匹配, 复制, the options, the pattern, the tab bar,
// then each page's controls left to right and top to bottom. Hidden pages' controls are skipped.
void setTabOrder(const MainControls& c) {
    QWidget* const chain[] = {c.按钮1, c.按钮7, c.选择框2, c.选择框1, c.超级编辑框1, c.选择夹1,
                              // 源文本
                              c.超级编辑框3, c.按钮9, c.按钮10, c.按钮6, c.单选框_模式1,
                              c.单选框_模式2, c.单选框_模式3, c.超级编辑框2,
                              // 匹配结果
                              c.超级列表框1,
                              // 生成代码
                              c.按钮12, c.按钮_生成代码, c.超级编辑框4,
                              // 贪婪模式
                              c.编辑框1, c.编辑框2, c.按钮2, c.按钮3, c.按钮4, c.按钮5, c.编辑框3};
    // Links each control to the next in chain. A control added to the window needs its place in
    // chain, or Tab follows Qt's default order for it.
    for (std::size_t i = 1; i < std::size(chain); ++i) {
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
}

}  // namespace

MainControls createMainControls(QWidget* win, ResultsModel* results) {
    MainControls c;
    c.选择夹1 = make<QTabWidget>(win, "选择夹1", kTabDesign);
    // Each page is an empty QWidget; no control is placed in one.
    for (const char* title : {"源文本", "匹配结果", "生成代码", "贪婪模式"}) {
        c.选择夹1->addTab(new QWidget, QString::fromUtf8(title));
    }
    // Controls of a page are children of the tab widget, drawn over its pages, so showPage has to
    // hide those of the other pages.
    QWidget* tab = c.选择夹1;

    // The options' group box lies on the window at y -2, beside the buttons.
    c.分组框2 = make<QGroupBox>(win, "分组框2", 489, -2, 176, 40);
    c.选择框1 = make<QCheckBox>(c.分组框2, "选择框1", 102, 14, 71, 16);
    c.选择框1->setText(QStringLiteral("替换引号"));
    c.选择框1->setChecked(true);
    c.选择框2 = make<QCheckBox>(c.分组框2, "选择框2", 8, 13, 87, 16);
    c.选择框2->setText(QStringLiteral("区分大小写"));
    // Both options start checked.
    c.选择框2->setChecked(true);

    c.状态条1 = new QStatusBar(win);
    c.状态条1->setObjectName(QStringLiteral("状态条1"));
    c.状态条1->setSizeGripEnabled(true);
    c.状态条1->setAutoFillBackground(true);  // it lies in front of the tab control

    // Coordinates from here on for tab's children are relative to 选择夹1, not to the window.
    c.分组框1 = make<QGroupBox>(tab, "分组框1", 414, 25, 240, 32);
    c.透明标签1 =
        makeLabel(c.分组框1, "透明标签1", {7, 10, 56, 16}, QStringLiteral("取码模式:"), Qt::black);
    c.单选框_模式3 = make<QRadioButton>(c.分组框1, "单选框_模式3", 182, 11, 56, 16);
    c.单选框_模式3->setText(QStringLiteral("模式3"));
    c.单选框_模式1 = make<QRadioButton>(c.分组框1, "单选框_模式1", 66, 11, 56, 16);
    c.单选框_模式1->setText(QStringLiteral("模式1"));
    // 模式1 starts checked; the three radio buttons share 分组框1, so Qt keeps only one checked.
    c.单选框_模式1->setChecked(true);
    c.单选框_模式2 = make<QRadioButton>(c.分组框1, "单选框_模式2", 124, 11, 56, 16);
    c.单选框_模式2->setText(QStringLiteral("模式2"));

    c.透明标签_提示 =
        makeLabel(win, "透明标签_提示", {180, 4, 192, 32}, QString(), QColor(192, 192, 192));
    c.按钮7 = makeButton(win, "按钮7", {96, 2, 64, 32}, QStringLiteral("复制"));
    c.按钮_生成代码 =
        makeButton(tab, "按钮_生成代码", {573, 27, 80, 24}, QStringLiteral("生成代码"));
    // The only button made a default button.
    c.按钮_生成代码->setDefault(true);
    c.按钮10 = makeButton(tab, "按钮10", {227, 32, 72, 24}, QStringLiteral("后找"));
    c.超级编辑框3 = make<EditorControl>(tab, "超级编辑框3", 8, 32, 120, 24);
    c.按钮9 = makeButton(tab, "按钮9", {142, 32, 72, 24}, QStringLiteral("前找"));
    c.按钮6 = makeButton(tab, "按钮6", {309, 32, 72, 24}, QStringLiteral("网络URL"));
    c.按钮5 = makeButton(tab, "按钮5", {356, 85, 88, 24}, QStringLiteral("加入匹配"));
    c.按钮4 = makeButton(tab, "按钮4", {240, 85, 88, 24}, QStringLiteral("复制"));
    c.按钮3 = makeButton(tab, "按钮3", {128, 85, 88, 24}, QStringLiteral("清空"));
    c.按钮2 = makeButton(tab, "按钮2", {16, 85, 88, 24}, QStringLiteral("加入"));

    c.编辑框3 = make<QPlainTextEdit>(tab, "编辑框3", kExpressionDesign);
    c.编辑框3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.编辑框3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.编辑框3->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Tab moves to the next control instead of typing a tab character.
    c.编辑框3->setTabChangesFocus(true);
    {
        QPalette p = c.编辑框3->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        c.编辑框3->setPalette(p);
        hideInactiveSelection(c.编辑框3);
    }
    c.编辑框2 = makeLineEdit(tab, "编辑框2", {355, 38, 297, 24});
    c.编辑框1 = makeLineEdit(tab, "编辑框1", {83, 38, 168, 24});
    const QColor keywordColour(88, 48, 224);
    c.透明标签3 =
        makeLabel(tab, "透明标签3", {283, 38, 64, 24}, QStringLiteral("后关键词："), keywordColour);
    c.透明标签2 =
        makeLabel(tab, "透明标签2", {11, 38, 64, 24}, QStringLiteral("前关键词："), keywordColour);
    c.按钮12 = makeButton(tab, "按钮12", {8, 26, 48, 24}, QStringLiteral("复制"));
    c.超级编辑框4 = make<EditorControl>(tab, "超级编辑框4", kCodeDesign);
    // 超级编辑框4 starts with this text instead of being empty.
    c.超级编辑框4->document().resetText(QStringLiteral("当前未生成代码"));
    c.超级编辑框2 = make<EditorControl>(tab, "超级编辑框2", kSourceDesign);
    // The pattern editor lies on the window, above the tab widget and on every page.
    c.超级编辑框1 = make<EditorControl>(win, "超级编辑框1", 8, 40, 664, 72);
    // A line break, a tab or a trailing space in the pattern shows as a faint mark.
    c.超级编辑框1->setShowWhitespaceMarks(true);

    c.超级列表框1 = make<QTableView>(tab, "超级列表框1", kResultsDesign);
    // The table shows results' rows and columns; the model is not owned by the table.
    c.超级列表框1->setModel(results);
    c.超级列表框1->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.超级列表框1->setSelectionMode(QAbstractItemView::SingleSelection);
    c.超级列表框1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One row at a time, selected whole, and never edited in place.
    c.超级列表框1->setTabKeyNavigation(false);  // Tab goes on to the next control
    c.超级列表框1->setShowGrid(false);
    c.超级列表框1->setWordWrap(false);
    c.超级列表框1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    {
        QPalette p = c.超级列表框1->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        c.超级列表框1->setPalette(p);
        hideInactiveSelection(c.超级列表框1);
    }
    QHeaderView* rows = c.超级列表框1->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows fixed at the font's height + 4, with no row numbers shown.
    rows->setDefaultSectionSize(c.超级列表框1->fontMetrics().height() + 4);
    QHeaderView* header = c.超级列表框1->horizontalHeader();
    // Columns can be dragged into another order, but a click on the header neither selects nor
    // highlights.
    header->setSectionsMovable(true);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A column can be narrowed to nothing.
    header->setMinimumSectionSize(0);
    c.超级列表框1->setColumnWidth(0, kNumberColumnWidth);
    // Column 0 is kNumberColumnWidth wide and column 1 is 200; the rest keep the header's default.
    c.超级列表框1->setColumnWidth(1, 200);

    c.按钮1 = makeButton(win, "按钮1", {8, 2, 64, 32}, QStringLiteral("匹配"));

    // clang-format off
    c.definition = {
        {c.选择框1, kNoPage},     {c.选择框2, kNoPage},      {c.分组框2, kNoPage},
        {c.状态条1, kNoPage},     {c.透明标签1, kNoPage},    {c.单选框_模式3, kNoPage},
        {c.单选框_模式1, kNoPage}, {c.单选框_模式2, kNoPage}, {c.分组框1, kSourcePage},
        {c.透明标签_提示, kNoPage}, {c.按钮7, kNoPage},        {c.按钮_生成代码, kCodePage},
        {c.按钮10, kSourcePage},            {c.超级编辑框3, kSourcePage},        {c.按钮9, kSourcePage},
        {c.按钮6, kSourcePage},             {c.按钮5, kBuilderPage},              {c.按钮4, kBuilderPage},
        {c.按钮3, kBuilderPage},             {c.按钮2, kBuilderPage},              {c.编辑框3, kBuilderPage},
        {c.编辑框2, kBuilderPage},           {c.编辑框1, kBuilderPage},            {c.透明标签3, kBuilderPage},
        {c.透明标签2, kBuilderPage},         {c.按钮12, kCodePage},             {c.超级编辑框4, kCodePage},
        {c.超级编辑框2, kSourcePage},       {c.超级列表框1, kResultsPage},        {c.选择夹1, kNoPage},
        {c.按钮1, kNoPage},
    };
    // clang-format on
    // An earlier control lies in front of a later one with the same parent.
    for (auto it = c.definition.rbegin(); it != c.definition.rend(); ++it) {
        // Raised from the last entry to the first, so the first ends in front. 状态条1 comes before
        // 选择夹1 and both are children of win, so the status bar lies over the tab control; 按钮1,
        // last, lies behind its siblings.
        it->first->raise();
    }
    // Starts on the source page, hiding every other page's controls.
    c.showPage(kSourcePage);
    setTabOrder(c);
    return c;
}

void MainControls::showPage(int page) const {
    for (const auto& [widget, onPage] : definition) {
        // kNoPage controls keep whatever visibility they have. A page number no entry names hides
        // every page control.
        if (onPage != kNoPage) {
            widget->setVisible(onPage == page);
        }
    }
}

QWidget* MainControls::pageFocus(int page) const {
    switch (page) {
        case kResultsPage:
            return 超级列表框1;
        case kCodePage:
            return 超级编辑框4;
        case kBuilderPage:
            return 编辑框1;
        default:
            // kSourcePage and any other value give 超级编辑框2.
            return 超级编辑框2;
    }
}
