// The window's editor control: its positions and selection properties, its text as the handlers
// read and write it, and its look, on a bare editor.
#include <QtTest>

#include "EditorControl.h"
#include "TextDocument.h"
#include "TextOps.h"
#include "TextQt.h"

namespace {

// A write of selectionStart (s) or selectedCount (c), in the order given.
struct Write {
    char property;
    int value;
};

}  // namespace

Q_DECLARE_METATYPE(std::vector<Write>)

class EditorControlTest : public QObject {
    Q_OBJECT

private:
    static QString selection(const EditorControl& e) {
        return QStringLiteral("%1+%2").arg(e.selectionStart()).arg(e.selectedCount());
    }

private slots:
    void selectionWrites_data() {
        QTest::addColumn<std::vector<Write>>("writes");
        QTest::addColumn<QString>("expected");  // start+count after the writes, in 0123456789
        QTest::newRow("start then count") << std::vector<Write>{{'s', 3}, {'c', 2}} << "3+2";
        QTest::newRow("negative start is 0") << std::vector<Write>{{'s', -5}} << "0+0";
        QTest::newRow("count -1 is all") << std::vector<Write>{{'s', 4}, {'c', -1}} << "0+10";
        QTest::newRow("count below -1 is -1") << std::vector<Write>{{'c', -7}} << "0+10";
        QTest::newRow("-1 stays for a later start")
            << std::vector<Write>{{'c', -1}, {'s', 6}} << "0+10";
        QTest::newRow("cut at the end") << std::vector<Write>{{'s', 8}, {'c', 5}} << "8+2";
        QTest::newRow("start beyond the end") << std::vector<Write>{{'s', 20}, {'c', 3}} << "10+0";
        QTest::newRow("start keeps the remembered count")
            << std::vector<Write>{{'c', 2}, {'s', 5}} << "5+2";
        QTest::newRow("huge count") << std::vector<Write>{{'s', 9}, {'c', INT_MAX}} << "9+1";
    }

    void selectionWrites() {
        QFETCH(std::vector<Write>, writes);
        QFETCH(QString, expected);
        EditorControl e;
        e.setPlainText(QStringLiteral("0123456789"));
        for (const Write& w : writes) {
            if (w.property == 's') {
                e.setSelectionStart(w.value);
            } else {
                e.setSelectedCount(w.value);
            }
        }
        QCOMPARE(selection(e), expected);
    }

    void writesStartFromTheRememberedStartNotTheUsers() {
        EditorControl e;
        e.setPlainText(QStringLiteral("0123456789"));
        e.setSelectionStart(2);
        e.setSelection(7, 5);                           // as the user selects backwards
        QCOMPARE(selection(e), QStringLiteral("5+2"));  // reads give the user's selection
        e.setSelectedCount(3);
        QCOMPARE(selection(e), QStringLiteral("2+3"));
    }

    void lineBreaksAndDoubleByteCharactersCountOne() {
        EditorControl e;
        e.setText(Text("ab\r\nc"));
        QCOMPARE(e.text(), Text("ab\r\nc"));
        // Five bytes, four positions: a position beyond the end puts the caret at 4.
        QVERIFY(e.editorTextLength() >= 5);
        e.setSelectionStart(e.editorTextLength());
        QCOMPARE(e.selectionStart(), 4);

        e.setPlainText(QStringLiteral("中a\n\nb中"));
        e.setSelectionStart(1);
        e.setSelectedCount(3);
        QCOMPARE(e.selectedText(), toText(QStringLiteral("a\r\n\r\n")));
        QCOMPARE(e.textAt(3, 9), toText(QStringLiteral("\r\nb中")));
        QCOMPARE(e.textAt(0, 1), toText(QStringLiteral("中")));
        QCOMPARE(e.textAt(6, 1), Text());
        QCOMPARE(e.textAt(-1, 2), Text());
        QCOMPARE(e.textAt(2, 0), Text());
        QVERIFY(e.editorTextLength() >= textLength(e.text()));
    }

    void findInEditor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");  // in code page 936 after conversion
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("expected");
        // From a start on, forwards.
        QTest::newRow("from 1") << "abab"
                                << "ab" << 1 << true << false << 2;
        QTest::newRow("from 0") << "abab"
                                << "ab" << 0 << true << false << 0;
        QTest::newRow("from 3") << "abab"
                                << "ab" << 3 << true << false << -1;
        QTest::newRow("negative start") << "abab"
                                        << "ab" << -4 << true << false << 0;
        QTest::newRow("beyond the end") << "abab"
                                        << "ab" << 9 << true << false << -1;
        QTest::newRow("at the very end") << "abab"
                                         << "b" << 3 << true << false << 3;
        // Case.
        QTest::newRow("case kept") << "abab"
                                   << "AB" << 0 << true << false << -1;
        QTest::newRow("case ignored") << "abab"
                                      << "AB" << 1 << false << false << 2;
        // Whole words: letters, digits and '_' may not touch the occurrence.
        QTest::newRow("whole word") << "concat cat_x cat"
                                    << "cat" << 0 << true << true << 13;
        QTest::newRow("any part") << "concat cat_x cat"
                                  << "cat" << 0 << true << false << 3;
        QTest::newRow("next to punctuation") << "(cat)"
                                             << "cat" << 0 << true << true << 1;
        // Characters, not bytes: a double-byte character is one position.
        QTest::newRow("double-byte") << "中文中文x"
                                     << "文x" << 0 << true << false << 3;
        // A line break in the needle matches one in the text, in any of its forms.
        QTest::newRow("over a break") << "ab\ncd"
                                      << "b\r\nc" << 0 << true << false << 1;
        QTest::newRow("lone LF") << "ab\ncd"
                                 << "b\nc" << 0 << true << false << 1;
        QTest::newRow("only a break") << "ab\ncd"
                                      << "\r\n"
                                      << 0 << true << false << 2;
        QTest::newRow("over two breaks") << "x\na\nb\ny"
                                         << "a\nb\ny" << 0 << true << false << 2;
        QTest::newRow("middle line must be whole") << "x\nab\nb\ny"
                                                   << "\nb\ny" << 0 << true << false << 4;
        QTest::newRow("break then start of line") << "a\nbc\nb"
                                                  << "\nb" << 2 << true << false << 4;
        QTest::newRow("break, case ignored") << "aB\nCd"
                                             << "b\nc" << 0 << false << false << 1;
        QTest::newRow("break, whole word") << "ab\ncd a\nc"
                                           << "a\nc" << 0 << true << true << 6;
        QTest::newRow("break not there") << "abcd"
                                         << "b\nc" << 0 << true << false << -1;
        // Nothing to look for.
        QTest::newRow("empty needle") << "abab"
                                      << "" << 0 << true << false << -1;
    }

    void findInEditor() {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(int, start);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWord);
        QFETCH(int, expected);
        EditorControl e;
        e.setPlainText(text);
        QCOMPARE(e.findInEditor(toText(needle), start, caseSensitive, wholeWord), expected);
    }

    void findInEditorDefaultsToCaseSensitiveAnywhere() {
        EditorControl e;
        e.setPlainText(QStringLiteral("xABcat abcatx"));
        QCOMPARE(e.findInEditor(Text("ab")), 7);
        QCOMPARE(e.findInEditor(Text("cat"), 4), 9);
    }

    void contentRevisionFollowsTheContentOnly() {
        EditorControl e;
        e.setPlainText(QStringLiteral("abc"));
        const std::uint64_t before = e.contentRevision();
        e.setSelectionStart(1);
        e.setSelectedCount(1);
        QCOMPARE(e.contentRevision(), before);
        e.document().replace(0, 0, QStringLiteral("x"), TextDocument::EditKind::Typing);
        QVERIFY(e.contentRevision() != before);
        const std::uint64_t edited = e.contentRevision();
        e.setPlainText(QStringLiteral("xabc"));  // the same text written again still counts
        QVERIFY(e.contentRevision() != edited);
    }

    // Writing the text is one undoable replacement; CR LF, a lone CR and a lone LF are line
    // breaks; rawText keeps what the code page lacks; replaceCharacter is one undo step too.
    void writesAreUndoable() {
        EditorControl e;
        e.setPlainText(QStringLiteral("用户的文本"));
        e.setText(toText(QStringLiteral("a\r\nb\rc\nd")));
        QCOMPARE(e.plainText(), QStringLiteral("a\nb\nc\nd"));
        QCOMPARE(e.text(), Text("a\r\nb\r\nc\r\nd"));
        e.undo();
        QCOMPARE(e.plainText(), QStringLiteral("用户的文本"));

        e.setPlainText(QStringLiteral("\"한😀\u00A0x\ny\""));
        QCOMPARE(e.rawText(), QStringLiteral("\"한😀\u00A0x\r\ny\""));
        e.replaceCharacter(QLatin1Char('"'), QStringLiteral("#"));
        QCOMPARE(e.plainText(), QStringLiteral("#한😀\u00A0x\ny#"));
        e.undo();
        QCOMPARE(e.plainText(), QStringLiteral("\"한😀\u00A0x\ny\""));
    }

    // The window's look: 宋体 9 pt (or the fixed-pitch fallback), a thin sunken border, and no
    // highlight of the selection without the focus; Tab moves the focus on.
    void lookAndFocus() {
        QWidget window;
        auto* e = new EditorControl(&window);
        auto* next = new EditorControl(&window);
        e->setGeometry(0, 0, 200, 60);
        next->setGeometry(0, 70, 200, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(e->font().pointSize(), 9);
        QVERIFY(e->font().families().contains(QStringLiteral("宋体")));
        QCOMPARE(e->frameShape(), QFrame::StyledPanel);
        QCOMPARE(e->frameShadow(), QFrame::Sunken);

        e->setPlainText(QStringLiteral("selected text"));
        e->setFocus();
        QTRY_VERIFY(e->hasFocus());
        e->setSelectionStart(0);
        e->setSelectedCount(8);
        const QImage focused = e->viewport()->grab().toImage();
        QTest::keyClick(e, Qt::Key_Tab);
        QTRY_VERIFY(next->hasFocus());
        QCOMPARE(e->plainText(), QStringLiteral("selected text"));  // no tab typed
        QCOMPARE(e->selectedCount(), 8);
        const QImage unfocused = e->viewport()->grab().toImage();
        QVERIFY(focused != unfocused);
        // Without the focus nothing of the selection shows: the same pixels as without one.
        e->setSelectedCount(0);
        QCOMPARE(e->viewport()->grab().toImage(), unfocused);
        QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(e->hasFocus());
    }
};

QTEST_MAIN(EditorControlTest)
#include "super_editor_test.moc"
