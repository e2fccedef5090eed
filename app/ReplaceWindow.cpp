/*
 * Builds the replace window's controls and layout, then the ReplaceWindowView over them and the
 * ReplaceRunner over that view. Edits of the pattern, source and replacement editors and toggles
 * of 选择框1 and 选择框2 all reach inputsChanged, which starts a fresh run only while the window is
 * visible. Showing the window starts a run too, and hiding it stops the run.
 */
#include "ReplaceWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "EditorControl.h"
#include "MainControls.h"
#include "PreviewHighlight.h"
#include "ReplaceRunner.h"
#include "ReplaceWindowView.h"
#include "TextDocument.h"

ReplaceWindow::ReplaceWindow(const MainControls& main, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("替换"));
    auto* label = new QLabel(QStringLiteral("替换为："), this);
    replacement_ = new EditorControl(this);
    replacement_->setObjectName(QStringLiteral("替换文本"));
    // Three lines of the editor's font plus 8 pixels.
    replacement_->setFixedHeight(3 * replacement_->fontMetrics().lineSpacing() + 8);
    label->setBuddy(replacement_);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("替换数量"));
    count_->setTextFormat(Qt::PlainText);
    preview_ = new EditorControl(this);
    preview_->setObjectName(QStringLiteral("替换预览"));
    preview_->setReadOnly(true);
    auto* highlight = new PreviewHighlight(*preview_);  // owned by the editor
    apply_ = new QPushButton(QStringLiteral("应用到源文本"), this);
    apply_->setObjectName(QStringLiteral("应用到源文本"));
    apply_->setAutoDefault(false);
    copy_ = new QPushButton(QStringLiteral("复制结果"), this);
    copy_->setObjectName(QStringLiteral("复制结果"));
    copy_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(count_, 1);
    buttons->addWidget(apply_);
    buttons->addWidget(copy_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(replacement_);
    layout->addLayout(buttons);
    layout->addWidget(preview_, 1);
    resize(640, 480);

    // The runner is given the view by reference, so the view is made first, and the destructor
    // resets the runner before view_ goes.
    view_ = std::make_unique<ReplaceWindowView>(
        main, ReplaceWindowView::Controls{replacement_, count_, preview_, highlight, apply_, copy_},
        dialogs);
    runner_ = std::make_unique<ReplaceRunner>(*view_);

    connect(apply_, &QPushButton::clicked, this, [this] { view_->applyToSource(); });
    connect(copy_, &QPushButton::clicked, this, [this] { view_->copyResult(); });
    for (EditorControl* editor : {main.超级编辑框1, main.超级编辑框2, replacement_}) {
        connect(&editor->document(), &TextDocument::contentsChanged, this,
                &ReplaceWindow::inputsChanged);
    }
    for (QCheckBox* option : {main.选择框1, main.选择框2}) {
        connect(option, &QCheckBox::toggled, this, &ReplaceWindow::inputsChanged);
    }
}

ReplaceWindow::~ReplaceWindow() {
    runner_.reset();  // stops and joins its worker while the view still exists
}

void ReplaceWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    inputsChanged();
}

void ReplaceWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // After the stop, the preview counts as out of date, so both buttons stay disabled until a
    // later run's result arrives.
    runner_->stop();
    view_->runStarted();
}

void ReplaceWindow::inputsChanged() {
    if (!isVisible()) {
        return;
    }
    // runStarted comes first, so the buttons are disabled for the whole run, until showPreview
    // marks a result current.
    view_->runStarted();
    runner_->start();
}
