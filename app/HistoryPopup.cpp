/*
 * Implements the pop-up history list: a framed filter line above a list widget. open keeps its own
 * copy of the entries, clears the filter, rebuilds the rows through refill, sizes the frame under
 * the anchor through place and gives the filter line the focus. From then on the filter line's key
 * presses, caught in eventFilter, drive the list, choosing and removing rows. Each row carries the
 * index of its entry in entries_, so currentEntry finds the entry whatever the filter hides. While
 * the list is open, the anchor's moves and resizes re-place it, and any focus change to a widget
 * outside the frame hides it.
 */
#include "HistoryPopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "TextQt.h"

namespace {

// The rows place sizes the frame for; fewer show when the parent lacks the room below the anchor.
constexpr int kShownRows = 10;

// A pattern on one line of the list: each line break as ↵, and the options that are off.
QString listText(const HistoryEntry& entry) {
    // Only CR LF pairs become the mark; a lone CR or LF stays in the text as it is.
    QString s = toQString(entry.pattern);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("↵"));
    // Each option that is off appends its own note after a wide space, so an entry with both off
    // carries two notes.
    if (!entry.caseSensitive) {
        s += QStringLiteral("　（不区分大小写）");
    }
    if (!entry.replaceQuotes) {
        s += QStringLiteral("　（不替换引号）");
    }
    return s;
}

}  // namespace

HistoryPopup::HistoryPopup(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("历史列表框"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("历史筛选"));
    filter_->setPlaceholderText(
        QStringLiteral("输入文字筛选；↑↓ 选择，回车填入，Delete 删除，Esc 关闭"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("历史列表"));
    // The list never takes the focus, so typing always goes on filtering; the arrow keys reach the
    // list through eventFilter instead.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->setTextElideMode(Qt::ElideRight);
    layout->addWidget(filter_);
    layout->addWidget(list_);
    hide();

    // The filter line's key presses and shortcut overrides pass through eventFilter before the
    // line edit handles them.
    filter_->installEventFilter(this);
    connect(filter_, &QLineEdit::textChanged, this, &HistoryPopup::refill);
    connect(list_, &QListWidget::itemDoubleClicked, this, &HistoryPopup::chooseCurrent);
    // Unlike close, this hide leaves the focus with the widget that took it instead of returning
    // it to the anchor.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (isVisible() && (now == nullptr || !isAncestorOf(now))) {
            hide();  // the user went elsewhere: the focus stays where it went
        }
    });
}

HistoryPopup::~HistoryPopup() {
    // The focus moves while the children go; this is no longer there to follow it.
    disconnect(qApp, nullptr, this, nullptr);
}

void HistoryPopup::open(std::vector<HistoryEntry> entries, QWidget* anchor) {
    // Only the current anchor stays watched, so the moves of a former anchor no longer re-place
    // the list.
    if (anchor_ != nullptr) {
        anchor_->removeEventFilter(this);
    }
    anchor_ = anchor;
    // anchor is dereferenced here, so it must not be null.
    anchor_->installEventFilter(this);
    entries_ = std::move(entries);
    // Blocked so that clearing does not run refill through textChanged; refill runs once, just
    // below, on the new entries.
    filter_->blockSignals(true);
    filter_->clear();
    filter_->blockSignals(false);
    refill();
    place();
    show();
    // Raised so the frame draws over the sibling controls below the anchor.
    raise();
    filter_->setFocus(Qt::PopupFocusReason);
}

void HistoryPopup::close() {
    // Tested before hide, which takes the focus away from the hidden children. Only then is the
    // focus given back, so closing a list that did not hold the focus never moves it.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    if (hadFocus && anchor_ != nullptr) {
        anchor_->setFocus(Qt::PopupFocusReason);
    }
}

int HistoryPopup::shownCount() const {
    return list_->count();
}

void HistoryPopup::refill() {
    const QString needle = filter_->text();
    list_->clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const QString shown = listText(entries_[i]);
        if (!needle.isEmpty() &&
            !toQString(entries_[i].pattern).contains(needle, Qt::CaseInsensitive)) {
            continue;
        }
        auto* item = new QListWidgetItem(shown, list_);
        // The entry's index in entries_, so a row still finds its entry after the filter has
        // hidden the rows before it.
        item->setData(Qt::UserRole, static_cast<int>(i));
        item->setToolTip(toQString(entries_[i].pattern));
    }
    // The first shown row becomes current, or none when the filter hides everything; Enter and
    // Delete then do nothing.
    list_->setCurrentRow(list_->count() > 0 ? 0 : -1);
}

void HistoryPopup::place() {
    if (anchor_ == nullptr || parentWidget() == nullptr) {
        return;
    }
    // The anchor's bottom-left corner, in the coordinates of the parent the frame is placed in.
    const QPoint below = anchor_->mapTo(parentWidget(), QPoint(0, anchor_->height()));
    const int rowHeight = list_->fontMetrics().height() + 4;
    const int wanted = filter_->sizeHint().height() + rowHeight * kShownRows + 12;
    const int room = parentWidget()->height() - below.y();
    // Height is the filter line plus ten rows of font height + 4, plus 12, capped by the room
    // below the anchor but never under 60. With a 22-pixel filter line and 17-pixel rows: 22 + 170
    // + 12 = 204. With 150 left below, the height is 150; with 40 left, it is 60 and runs past the
    // parent's bottom.
    setGeometry(below.x(), below.y(), anchor_->width(), std::max(std::min(wanted, room), 60));
}

const HistoryEntry* HistoryPopup::currentEntry() const {
    const QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) {
        return nullptr;
    }
    // The pointer points into entries_ and holds only until entries_ changes.
    return &entries_[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())];
}

void HistoryPopup::chooseCurrent() {
    const HistoryEntry* entry = currentEntry();
    if (entry == nullptr) {
        return;
    }
    // A copy, so the value emitted stays valid whatever the receivers of chosen do with the list,
    // such as opening it again with other entries.
    const HistoryEntry chosenEntry = *entry;
    close();
    emit chosen(chosenEntry);
}

void HistoryPopup::removeCurrent() {
    const HistoryEntry* entry = currentEntry();
    if (entry == nullptr) {
        return;
    }
    const HistoryEntry removed = *entry;
    const int row = list_->currentRow();
    // The entry is erased by its stored index, not by its row; refill then numbers the rows
    // afresh.
    entries_.erase(entries_.begin() + list_->currentItem()->data(Qt::UserRole).toInt());
    refill();
    // The same row stays current, or the new last row. With rows 0 to 3 and row 3 removed: min(3,
    // 2) = 2. With no row left this is -1, and nothing is current.
    list_->setCurrentRow(std::min(row, list_->count() - 1));
    emit removeRequested(removed);
}

bool HistoryPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == anchor_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // The list follows the anchor while the anchor is watched.
        place();
    } else if (watched == filter_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // The list widget handles the key as if it had the focus, moving its current row.
                QCoreApplication::sendEvent(list_, event);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                chooseCurrent();
                return true;
            case Qt::Key_Delete:
                // Delete removes the entry, so it never deletes a character of the filter line.
                removeCurrent();
                return true;
            case Qt::Key_Escape:
                close();
                return true;
            default:
                break;
        }
    } else if (watched == filter_ && event->type() == QEvent::ShortcutOverride) {
        // The window's shortcuts never take these keys from the list.
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Escape || k == Qt::Key_Delete || k == Qt::Key_Return ||
            k == Qt::Key_Enter) {
            // Accepting the override makes Qt deliver these keys to the filter line as key presses
            // instead of firing a window shortcut.
            event->accept();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
