// The real input box and Yes/No box of the dialog seam, answered from a queued call.
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "UserDialogs.h"

class DialogsTest : public QObject {
    Q_OBJECT

private:
    // Runs answer on the modal box of type Box once it is up; checked tells whether it was.
    template <class Box, class Answer>
    static void whenUp(bool& checked, Answer answer) {
        QTimer::singleShot(0, [&checked, answer] {
            auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
            checked = box != nullptr && box->windowModality() == Qt::ApplicationModal;
            if (box != nullptr) {
                answer(box);
            }
        });
    }

private slots:
    void inputBoxProposesTheTextSelected() {
        QtUserDialogs dialogs;
        bool checked = false;
        whenUp<QInputDialog>(checked, [&checked](QInputDialog* box) {
            auto* edit = box->findChild<QLineEdit*>();
            checked = checked && box->windowTitle() == QStringLiteral("标题") &&
                      box->labelText() == QStringLiteral("<i>提示</i>") &&
                      box->findChild<QLabel*>()->textFormat() == Qt::PlainText &&
                      edit->text() == "12" && edit->selectedText() == "12";
            QTest::keyClicks(edit, QStringLiteral("7"));  // typing replaces the proposal
            box->accept();
        });
        QCOMPARE(dialogs.inputText(QStringLiteral("标题"), QStringLiteral("<i>提示</i>"), "12"),
                 std::optional<QString>("7"));
        QVERIFY(checked);
    }

    void inputBoxCancelledOrClosedGivesNothing() {
        QtUserDialogs dialogs;
        bool checked = false;
        whenUp<QInputDialog>(checked, [](QInputDialog* box) { box->reject(); });
        QCOMPARE(dialogs.inputText("t", "p", "x"), std::nullopt);
        QVERIFY(checked);
        whenUp<QInputDialog>(checked, [](QInputDialog* box) { box->close(); });
        QCOMPARE(dialogs.inputText("t", "p", "x"), std::nullopt);
        QVERIFY(checked);
    }

    void yesNoBox_data() {
        QTest::addColumn<int>("press");     // the button pressed; 0: Escape, -1: the close box
        QTest::addColumn<int>("expected");  // 1: Yes, 0: No, -1: no answer
        QTest::newRow("Yes") << int(QMessageBox::Yes) << 1;
        QTest::newRow("No") << int(QMessageBox::No) << 0;
        QTest::newRow("Escape is no answer") << 0 << -1;
        QTest::newRow("the close box is no answer") << -1 << -1;
    }

    void yesNoBox() {
        QFETCH(int, press);
        QFETCH(int, expected);
        QtUserDialogs dialogs;
        bool checked = false;
        whenUp<QMessageBox>(checked, [&checked, press](QMessageBox* box) {
            checked = checked && box->windowTitle() == QStringLiteral("标题") &&
                      box->text() == QStringLiteral("<b>是否</b>\n？") &&
                      box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->textFormat() ==
                          Qt::PlainText &&
                      box->icon() == QMessageBox::NoIcon &&
                      box->standardButtons() == (QMessageBox::Yes | QMessageBox::No);
            if (press == 0) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (press == -1) {
                box->close();
            } else {
                box->button(QMessageBox::StandardButton(press))->click();
            }
        });
        const std::optional<bool> answer =
            dialogs.askYesNo(QStringLiteral("标题"), QStringLiteral("<b>是否</b>\r\n？"));
        QCOMPARE(answer ? int(*answer) : -1, expected);
        QVERIFY(checked);
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
