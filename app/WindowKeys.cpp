/*
 * Adds keyboard behaviour to the main window in two ways: window-wide QShortcuts made in the
 * constructor, and an application-wide event filter. The shortcuts press 按钮1 (Ctrl+Enter in its
 * forms, F5) and open menus (F10, Alt+A, Alt+E) through openMenu. The filter clicks a push button
 * of this window on plain Enter. It also keeps altAlone_ across key presses, releases, shortcut
 * overrides, mouse presses and deactivation, so that a lone Alt tap opens the first menu once its
 * release has been delivered. The filter lives from the constructor to the destructor.
 */
#include "WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include "MainControls.h"

WindowKeys::WindowKeys(QMainWindow& window, const MainControls& controls)
    : window_(window), c_(controls) {
    // Each shortcut is a child of the window, so it is deleted with it; the window context fires
    // it wherever the focus lies in the window, and the connection to this ends when WindowKeys
    // goes.
    const auto bind = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, &window_);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // Presses the button only while it is enabled, so these keys follow its state.
    const auto runMatch = [this] {
        if (c_.按钮1->isEnabled()) {
            c_.按钮1->click();
        }
    };
    // The keypad's Enter may arrive with KeypadModifier, which a key sequence must match exactly,
    // hence a third form beside Return and Enter.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
          QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Enter),
          QKeySequence(Qt::Key_F5)}) {
        bind(keys, runMatch);
    }
    QMenuBar* bar = window_.menuBar();
    // The menu of the bar's first action; an empty bar does nothing.
    bind(QKeySequence(Qt::Key_F10), [this, bar] {
        if (!bar->actions().isEmpty()) {
            openMenu(bar->actions().front()->menu());
        }
    });
    // Compares the exact caption, so the titles must match the menus' text as it stands; null when
    // none does, which openMenu ignores.
    const auto menuNamed = [bar](const QString& title) -> QMenu* {
        for (QAction* action : bar->actions()) {
            if (action->text() == title) {
                return action->menu();
            }
        }
        return nullptr;
    };
    bind(QKeySequence(Qt::ALT | Qt::Key_A),
         [this, menuNamed] { openMenu(menuNamed(QStringLiteral("关于作者"))); });
    bind(QKeySequence(Qt::ALT | Qt::Key_E),
         [this, menuNamed] { openMenu(menuNamed(QStringLiteral("导出"))); });

    // Alt alone and Enter reach whichever control has the focus.
    qApp->installEventFilter(this);
}

WindowKeys::~WindowKeys() {
    qApp->removeEventFilter(this);
}

// Making the menu's action active on the bar opens it; while a popup already shows, this does
// nothing rather than switch menus.
void WindowKeys::openMenu(QMenu* menu) {
    if (menu != nullptr && QApplication::activePopupWidget() == nullptr) {
        window_.menuBar()->setActiveAction(menu->menuAction());
    }
}

// A receiver that is no widget, belongs to another window, or lies under a popup or modal dialog
// does not count.
bool WindowKeys::forWindow(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget != nullptr && widget->window() == &window_ &&
           QApplication::activePopupWidget() == nullptr &&
           QApplication::activeModalWidget() == nullptr;
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Any push button of this window, with no other modifier than the keypad's, so that
            // Ctrl+Enter still reaches the shortcuts.
            auto* button = qobject_cast<QPushButton*>(watched);
            if (button != nullptr && button->window() == &window_ &&
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                // Held Enter repeats are swallowed without clicking: one press, one click.
                if (!key->isAutoRepeat()) {
                    button->click();
                }
                // Consumed, so the button and any default button do not also act on it.
                return true;
            }
            // The application sees each key once per receiver it passes on to: look at the
            // first, the focus widget.
            QWidget* focus = QApplication::focusWidget();
            if (forWindow(watched) &&
                (watched == focus || (focus == nullptr && watched == &window_))) {
                // Any other key, or Alt with another modifier held, clears the flag: Alt then
                // Shift opens nothing.
                altAlone_ = key->key() == Qt::Key_Alt &&
                            (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier &&
                            !key->isAutoRepeat();
            }
            break;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Only a release that follows a lone Alt press counts; the flag is cleared first so
            // that one tap opens one menu.
            if (key->key() == Qt::Key_Alt && altAlone_ && forWindow(watched)) {
                altAlone_ = false;
                // Once the release has been delivered: a menu opened meanwhile would take it as
                // its own and close again.
                QTimer::singleShot(0, this, [this] {
                    // The bar is read again when the timer fires, after the release has been
                    // delivered.
                    QMenuBar* bar = window_.menuBar();
                    if (!bar->actions().isEmpty()) {
                        openMenu(bar->actions().front()->menu());
                    }
                });
            }
            break;
        }
        case QEvent::ShortcutOverride:
            // Alt+key, whether or not a shortcut takes it.
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt) {
                // Alt's own override leaves the flag set.
                altAlone_ = false;
            }
            break;
        // A click, or the window losing activation, between Alt's press and release cancels the
        // tap.
        case QEvent::MouseButtonPress:
        case QEvent::WindowDeactivate:
            altAlone_ = false;
            break;
        default:
            break;
    }
    // Except for Enter on a button, every event goes on to its receiver.
    return QObject::eventFilter(watched, event);
}
