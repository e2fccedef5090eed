/*
 * Builds a separate window with two tabs, a tree of syntax pieces grouped by category and a
 * read-only table of dialect differences, plus a hint label below them. A double click or Enter on
 * a piece goes through applyItem, which reads the piece's index stored on the item and passes the
 * piece to apply. apply sends the editor's text and selection to applyPiece and writes the result
 * back into the pattern editor. When applyPiece gives nothing, apply leaves the editor alone and
 * shows a message in the hint label instead.
 */
#include "SyntaxReferenceWindow.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DialectDifferences.h"
#include "EditorView.h"
#include "SyntaxReference.h"
#include "TextQt.h"

namespace {

// Category items never get this data, so applyItem tells them apart from pieces by the invalid
// QVariant they return.
constexpr int kPieceRole = Qt::UserRole;  // index into syntaxPieces(), on a piece's item

// A function-local static, built once on first use and shared by the constructor and apply, which
// puts it back after a failed application.
const QString& usageHint() {
    static const QString text =
        QStringLiteral("双击或按回车：把写法插入模式编辑框的光标处（有选中文字时替换或括住它）");
    return text;
}

}  // namespace

SyntaxReferenceWindow::SyntaxReferenceWindow(EditorView& patternEditor, QWidget* parent)
    : QWidget(parent, Qt::Window), patternEditor_(patternEditor) {
    setObjectName(QStringLiteral("语法速查"));
    setWindowTitle(QStringLiteral("语法速查"));
    resize(720, 520);

    auto* pages = new QTabWidget(this);
    pieces_ = new QTreeWidget;
    pieces_->setObjectName(QStringLiteral("语法列表"));
    pieces_->setColumnCount(3);
    pieces_->setHeaderLabels(
        {QStringLiteral("写法"), QStringLiteral("说明"), QStringLiteral("示例")});
    pieces_->setRootIsDecorated(true);
    pieces_->setUniformRowHeights(true);
    const std::vector<SyntaxPiece>& all = syntaxPieces();
    QTreeWidgetItem* category = nullptr;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const SyntaxPiece& p = all[i];
        // A new category item starts only when the category differs from the previous piece's.
        // Pieces of one category must therefore be adjacent: categories A, B, A would give two
        // separate A items.
        if (category == nullptr || category->text(0) != p.category) {
            category = new QTreeWidgetItem(pieces_, {p.category});
            category->setFirstColumnSpanned(true);
            // Enabled but not selectable, so the current item can still land on it and Enter
            // toggles it.
            category->setFlags(Qt::ItemIsEnabled);
        }
        // The EscapeSelection piece shows a fixed label in place of its shown() token.
        const QString token = p.action == SyntaxPiece::Action::EscapeSelection
                                  ? QStringLiteral("转为字面文本")
                                  : p.shown();
        auto* item = new QTreeWidgetItem(category, {token, p.explanation, p.example});
        // The index i, not a pointer, ties the item back to syntaxPieces(), which applyItem
        // indexes again.
        item->setData(0, kPieceRole, static_cast<int>(i));
        item->setToolTip(1, p.explanation);
        item->setToolTip(2, p.example);
    }
    pieces_->expandAll();
    pieces_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    pieces_->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    pieces_->setColumnWidth(1, 330);
    // Lets eventFilter see Enter before the tree handles it.
    pieces_->installEventFilter(this);
    connect(pieces_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { applyItem(item); });
    pages->addTab(pieces_, QStringLiteral("语法"));

    differences_ = new QTableWidget;
    differences_->setObjectName(QStringLiteral("差异表"));
    differences_->setColumnCount(4);
    differences_->setHorizontalHeaderLabels({QStringLiteral("差异"), QStringLiteral("模式与文本"),
                                             QStringLiteral("JavaScript 中"),
                                             QStringLiteral("本程序中")});
    differences_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    differences_->setWordWrap(true);
    differences_->verticalHeader()->hide();
    const std::vector<DialectDifference>& rows = dialectDifferences();
    differences_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < 4; ++c) {
            // Column c shows chinese[c] with english[c] as its tooltip, for c from 0 to 3,
            // matching the four headers.
            auto* cell = new QTableWidgetItem(plainCell(rows[r].chinese[c]));
            cell->setToolTip(plainCell(rows[r].english[c]));  // the README's English
            differences_->setItem(r, c, cell);
        }
    }
    differences_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    differences_->resizeRowsToContents();
    pages->addTab(differences_, QStringLiteral("与 JavaScript 的不同"));

    hint_ = new QLabel(usageHint());
    hint_->setObjectName(QStringLiteral("语法提示"));
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(hint_);
}

bool SyntaxReferenceWindow::apply(const SyntaxPiece& piece) {
    const QString pattern = patternEditor_.plainText();
    const int start = patternEditor_.selectionStart();
    // The end is start plus the selected count, so with no selection both ends equal start.
    const auto result = applyPiece(piece, pattern, start, start + patternEditor_.selectedCount());
    if (!result) {
        hint_->setText(QStringLiteral("请先在模式编辑框中选中要转为字面文本的文字"));
        return false;
    }
    patternEditor_.setText(toText(result->pattern, true));
    // The old selection is cleared before the start moves; then the result's length is set,
    // spanning selectionLength characters from selectionStart.
    patternEditor_.setSelectedCount(0);
    patternEditor_.setSelectionStart(result->selectionStart);
    patternEditor_.setSelectedCount(result->selectionLength);
    // Replaces any failure message left by an earlier call.
    hint_->setText(usageHint());
    return true;
}

void SyntaxReferenceWindow::applyItem(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    const QVariant index = item->data(0, kPieceRole);
    if (index.isValid()) {
        apply(syntaxPieces()[static_cast<std::size_t>(index.toInt())]);
    }
}

bool SyntaxReferenceWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pieces_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QTreeWidgetItem* item = pieces_->currentItem();
        // Return and the keypad's Enter both count; with no current item the key passes on to the
        // tree.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && item != nullptr) {
            if (item->childCount() > 0) {
                item->setExpanded(!item->isExpanded());  // a category
            } else {
                applyItem(item);
            }
            // True consumes the key, so the tree does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
