// "网络URL" on the real main window: the two questions, the settings file, the progress box and
// the page in the source editor, against a loopback server.
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "CodePage.h"
#include "EditorControl.h"
#include "FakeDialogs.h"
#include "FetchRunner.h"
#include "MainWindow.h"
#include "ProfileFile.h"
#include "RememberedUrl.h"
#include "SelfSignedCertificate.h"
#include "TestHttpServer.h"
#include "TextQt.h"
#include "WindowHarness.h"

namespace {

using Request = TestHttpServer::Request;
using Exchange = TestHttpServer::Exchange;

const QString kChinese = QStringLiteral("正则表达式 ok");
const std::string kUtf8Page = kChinese.toStdString();
const std::string kGbkPage = toText(kChinese).bytes();

void serve(const Request& request, Exchange& exchange) {
    const std::string path = request.target.substr(0, request.target.find('?'));
    if (path == "/utf8") {
        exchange.send(TestHttpServer::response(200, kUtf8Page));
    } else if (path == "/gbk") {
        exchange.send(TestHttpServer::response(200, kGbkPage));
    } else if (path == "/echo") {
        exchange.send(TestHttpServer::response(200, request.target));
    } else if (path == "/stall") {
        exchange.send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(100, 'x'));
        exchange.hold();
    } else if (path == "/endless") {
        exchange.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'e') + "\r\n";
        while (exchange.send(chunk)) {
        }
    } else {
        exchange.send(TestHttpServer::response(200, "plain page"));
    }
}

const Text kSection = utf8ToText("配置文件");
const Text kKey = utf8ToText("网址");

}  // namespace

class FetchWindowTest : public QObject {
    Q_OBJECT

private:
    FakeDialogs dialogs_;
    std::unique_ptr<WindowHarness> ui_;
    std::unique_ptr<QSignalSpy> ended_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TestHttpServer> server_;

    template <class W = QWidget>
    W* control(const char* name) const {
        return ui_->control<W>(name);
    }
    EditorControl* source() const { return control<EditorControl>("超级编辑框2"); }
    FetchRunner& runner() const { return ui_->window->fetchRunner(); }
    std::filesystem::path settingsFile() const { return runner().settingsFile(); }
    Text storedUrl() const { return readProfileText(settingsFile(), kSection, kKey); }
    QString url(const char* path) const { return QString::fromStdString(server_->url(path)); }

    void openWindow() {
        ui_ = std::make_unique<WindowHarness>(dialogs_);
        runner().setSettingsDirectory(QFile::encodeName(dir_->path()).toStdString());
        ended_ = std::make_unique<QSignalSpy>(&runner(), &FetchRunner::actionEnded);
    }

    void selectMode(int mode) {
        const char* names[] = {"单选框_模式1", "单选框_模式2", "单选框_模式3"};
        control<QRadioButton>(names[mode - 1])->setChecked(true);
    }

    // Answers the URL prompt with url and the question with utf8, clicks "网络URL" and waits
    // until the action has ended.
    bool fetch(const QString& url, std::optional<bool> utf8 = true) {
        dialogs_.inputAnswers = {url};
        dialogs_.yesNoAnswers = {utf8};
        const int before = ended_->count();
        ui_->click("按钮6");
        return QTest::qWaitFor([&] { return ended_->count() > before; }, 20000);
    }

    // The input boxes (title, prompt, initial text) and the Yes/No boxes (title, text) shown.
    std::vector<QStringList> inputs() const { return asked(false); }
    std::vector<QStringList> questions() const { return asked(true); }
    std::vector<QStringList> asked(bool yesNo) const {
        std::vector<QStringList> boxes;
        for (const FakeDialogs::Asked& box : dialogs_.asked) {
            if ((box.title == QStringLiteral("是否UTF8编码")) == yesNo) {
                boxes.push_back(yesNo ? QStringList{box.title, box.prompt}
                                      : QStringList{box.title, box.prompt, box.initial});
            }
        }
        return boxes;
    }

    QProgressDialog* progressBox() const {
        return ui_->window->findChild<QProgressDialog*>(QStringLiteral("fetchProgress"));
    }

    // Starts a fetch of a page that never ends and waits until its first bytes are shown.
    bool startStalledFetch() {
        selectMode(2);
        dialogs_.inputAnswers = {url("/stall")};
        ui_->click("按钮6");
        return QTest::qWaitFor(
            [&] {
                QProgressDialog* box = progressBox();
                return box && box->isVisible() && box->labelText().contains("已接收 100 字节");
            },
            20000);
    }

private slots:
    void init() {
        dialogs_ = FakeDialogs();
        dir_ = std::make_unique<QTemporaryDir>();
        server_ = std::make_unique<TestHttpServer>(serve);
        openWindow();
    }

    void cleanup() {
        ended_.reset();
        ui_.reset();
        server_.reset();
        dir_.reset();
    }

    void firstUseThenTheStoredUrlIsProposed() {
        ui_->frame.registerExitAction(releaseRememberedUrl);
        selectMode(2);
        QVERIFY(fetch(url("/page")));
        QCOMPARE(inputs().size(), 1u);
        QCOMPARE(inputs()[0], QStringList({"访问网络源码", "请输入URL地址:", ""}));
        QCOMPARE(questions().size(), 1u);
        QCOMPARE(questions()[0], QStringList({"是否UTF8编码", "是=utf8编码\r\n否=gbk编码"}));
        QCOMPARE(source()->plainText(), QStringLiteral("plain page"));
        QCOMPARE(storedUrl(), toText(url("/page")));
        QCOMPARE(rememberedUrl(), toText(url("/page")));

        dialogs_.inputAnswers.clear();
        ui_->click("按钮6");
        QCOMPARE(inputs().size(), 2u);
        QCOMPARE(inputs()[1][2], url("/page"));

        ui_.reset();  // the frame runs its exit actions
        QCOMPARE(rememberedUrl(), Text());
    }

    void pageDecodedAsAnswered_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown");
        const int utf8Spaces = 1000 - static_cast<int>(kUtf8Page.size());
        QTest::newRow("UTF-8 page, Yes") << "/utf8" << true << 3 << kChinese;
        QTest::newRow("UTF-8 page, Yes, mode 1")
            << "/utf8" << true << 1 << kChinese + QString(utf8Spaces, ' ');
        QTest::newRow("UTF-8 page, No: its bytes as they are")
            << "/utf8" << false << 2 << toQString(Text(kUtf8Page));
        QTest::newRow("GBK page, No") << "/gbk" << false << 3 << kChinese;
        QTest::newRow("GBK page, Yes: read as UTF-8")
            << "/gbk" << true << 2 << toQString(utf8ToText(kGbkPage));
    }

    void pageDecodedAsAnswered() {
        QFETCH(QString, path);
        QFETCH(bool, utf8);
        QFETCH(int, mode);
        QFETCH(QString, shown);
        selectMode(mode);
        QVERIFY(fetch(url(path.toUtf8().constData()), utf8));
        QCOMPARE(source()->plainText(), shown);
    }

    void cancelledPromptChangesNothing() {
        const std::string old = utf8ToText("[配置文件]\r\n网址=http://old/\r\n").bytes();
        QFile file(QFile::decodeName(settingsFile().c_str()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old.data(), static_cast<qint64>(old.size()));
        file.close();
        source()->setPlainText(QStringLiteral("keep"));
        rememberUrl("before");

        dialogs_.inputAnswers.clear();
        ui_->click("按钮6");
        QCOMPARE(inputs().size(), 1u);
        QCOMPARE(inputs()[0][2], QStringLiteral("http://old/"));
        QVERIFY(questions().empty());
        QCOMPARE(ended_->count(), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().toStdString(), old);
        QCOMPARE(source()->plainText(), QStringLiteral("keep"));
        QCOMPARE(rememberedUrl(), Text("before"));
        QVERIFY(server_->requests().empty());
    }

    void noModeSelectedStillStoresTheUrl() {
        for (const char* name : {"单选框_模式1", "单选框_模式2", "单选框_模式3"}) {
            control<QRadioButton>(name)->setAutoExclusive(false);
            control<QRadioButton>(name)->setChecked(false);
        }
        source()->setPlainText(QStringLiteral("keep"));
        QVERIFY(fetch(url("/page")));
        QCOMPARE(source()->plainText(), QStringLiteral("keep"));
        QCOMPARE(storedUrl(), toText(url("/page")));
        QVERIFY(server_->requests().empty());
    }

    void urlStoredAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("spaces around it") << "  http://127.0.0.1/a b  ";
        QTest::newRow("empty") << "";
    }

    void urlStoredAsTyped() {
        QFETCH(QString, typed);
        selectMode(2);
        source()->setPlainText(QStringLiteral("old text"));
        QVERIFY(fetch(typed));
        // Not a URL the fetch can use: the text stays and the user is told.
        QCOMPARE(source()->plainText(), QStringLiteral("old text"));
        QCOMPARE(dialogs_.shown.size(), 1u);
        QCOMPARE(dialogs_.shown[0].icon, MessageIcon::Error);
        QVERIFY(dialogs_.shown[0].text.contains(QStringLiteral("网址无效")));
        QCOMPARE(storedUrl(), toText(typed));
        dialogs_.inputAnswers.clear();
        ui_->click("按钮6");
        QCOMPARE(inputs().back()[2], typed);
    }

    void passwordNeverStored() {
        selectMode(3);
        QString withPassword = url("/page");
        withPassword.insert(7, "ann:secret@");
        QVERIFY(fetch(withPassword));
        QCOMPARE(source()->plainText(), QStringLiteral("plain page"));
        QCOMPARE(server_->requests().at(0).header("Authorization"), "Basic YW5uOnNlY3JldA==");
        QString withUser = url("/page");
        withUser.insert(7, "ann@");
        QCOMPARE(storedUrl(), toText(withUser));
        QFile file(QFile::decodeName(settingsFile().c_str()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("secret"));
    }

    void passwordNeverStoredWhateverTheUrlLooksLike_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("slash in the password") << "http://ann:pa/ss@example.com/"
                                               << "http://ann@example.com/";
        QTest::newRow("# in the password") << "http://ann:pa#ss@host/"
                                           << "http://ann@host/";
        QTest::newRow("? in the password") << "http://ann:pa?ss@host/"
                                           << "http://ann@host/";
        QTest::newRow("no scheme") << "ann:secret@example.com/page"
                                   << "ann@example.com/page";
        QTest::newRow("one slash") << "http:/ann:secret@example.com/"
                                   << "http:/ann@example.com/";
    }

    void passwordNeverStoredWhateverTheUrlLooksLike() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        for (const char* name : {"单选框_模式1", "单选框_模式2", "单选框_模式3"}) {
            control<QRadioButton>(name)->setAutoExclusive(false);
            control<QRadioButton>(name)->setChecked(false);
        }
        QVERIFY(fetch(typed));
        QCOMPARE(toQString(storedUrl()), stored);
        QFile file(QFile::decodeName(settingsFile().c_str()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(!content.contains("ss@") && !content.contains("secret"));
    }

    void closingTheQuestionEndsTheAction() {
        selectMode(2);
        source()->setPlainText(QStringLiteral("keep"));
        rememberUrl("before");
        dialogs_.inputAnswers = {url("/page")};
        dialogs_.yesNoAnswers = {std::nullopt};  // Escape or the close box
        ui_->click("按钮6");
        QCOMPARE(questions().size(), 1u);
        QCOMPARE(source()->plainText(), QStringLiteral("keep"));
        QCOMPARE(rememberedUrl(), Text("before"));
        QVERIFY(!std::filesystem::exists(settingsFile()));
        QCOMPARE(ended_->count(), 0);
        QVERIFY(!runner().busy());
        QVERIFY(server_->requests().empty());
    }

    void failedTransferKeepsTheTextAndSaysWhy_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reason");
        for (int mode : {1, 2, 3}) {
            QTest::addRow("closed port, mode %d", mode) << mode << "无法连接到服务器";
            QTest::addRow("refused certificate, mode %d", mode) << -mode << "证书不受信任";
        }
    }

    void failedTransferKeepsTheTextAndSaysWhy() {
        QFETCH(int, mode);
        QFETCH(QString, reason);
        TestHttpServer tls(serve, kSelfSignedCertificate, kSelfSignedKey);
        const QString target = mode > 0
                                   ? QStringLiteral("http://127.0.0.1:%1/page").arg(unusedPort())
                                   : QString::fromStdString(tls.url("/page"));
        selectMode(std::abs(mode));
        source()->setPlainText(QStringLiteral("keep"));
        QVERIFY(fetch(target));
        QCOMPARE(source()->plainText(), QStringLiteral("keep"));
        QCOMPARE(dialogs_.shown.size(), 1u);
        QCOMPARE(dialogs_.shown[0].icon, MessageIcon::Error);
        QVERIFY2(dialogs_.shown[0].text.startsWith(QStringLiteral("下载失败：")) &&
                     dialogs_.shown[0].text.contains(reason),
                 qPrintable(dialogs_.shown[0].text));
        QCOMPARE(storedUrl(), toText(target));
    }

    void aPageOverTheLimitIsStopped() {
        runner().setBodyLimit(1 << 20);
        source()->setPlainText(QStringLiteral("keep"));
        for (int mode : {2, 3}) {
            dialogs_.shown.clear();
            selectMode(mode);
            QVERIFY(fetch(url("/endless")));
            QCOMPARE(source()->plainText(), QStringLiteral("keep"));
            QCOMPARE(dialogs_.shown.size(), 1u);
            QCOMPARE(dialogs_.shown[0].text, QStringLiteral("网页超过 1 MB，已停止下载"));
            QCOMPARE(dialogs_.shown[0].icon, MessageIcon::Error);
            QCOMPARE(storedUrl(), toText(url("/endless")));
        }
    }

    void oneUndoBringsTheEarlierTextBack() {
        selectMode(2);
        source()->setPlainText(QStringLiteral("line one\nline two"));
        QVERIFY(fetch(url("/page")));
        QCOMPARE(source()->plainText(), QStringLiteral("plain page"));
        source()->setFocus();
        QTest::keyClick(source(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(source()->plainText(), QStringLiteral("line one\nline two"));
    }

    void pastedUrlLosesLineBreaksAndTabs() {
        selectMode(2);
        QVERIFY(fetch(QStringLiteral("\t") + url("/ec") + QStringLiteral("\r\nho?a=1\n")));
        QVERIFY2(source()->plainText().startsWith(QStringLiteral("/echo?a=1?")),
                 qPrintable(source()->plainText()));
        QCOMPARE(storedUrl(), toText(url("/echo?a=1")));
    }

    void charactersTheCodePageLacksArePercentEncodedAsUtf8() {
        selectMode(2);
        QVERIFY(fetch(url("/echo?q=中") + QStringLiteral("😀")));
        QVERIFY2(source()->plainText().startsWith(QStringLiteral("/echo?q=%D6%D0%F0%9F%98%80?")),
                 qPrintable(source()->plainText()));
    }

    void unwritableDirectoryIsIgnored() {
        // Even root cannot create a file in a "directory" that is a regular file.
        const QString notADirectory = dir_->filePath("file");
        QFile file(notADirectory);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        runner().setSettingsDirectory(QFile::encodeName(notADirectory).toStdString());
        selectMode(2);
        for (int click = 0; click < 2; ++click) {
            QVERIFY(fetch(url("/page")));
            QCOMPARE(inputs().back()[2], QString());
            QCOMPARE(source()->plainText(), QStringLiteral("plain page"));
        }
        QVERIFY(dialogs_.shown.empty());
    }

    void suffixAfterTheQueryFromAFixedStart() {
        // Modes 2 and 3 do not reseed: a new window draws the same first number.
        QString first;
        for (int window = 0; window < 2; ++window) {
            if (window > 0) {
                ended_.reset();
                ui_.reset();
                openWindow();
            }
            selectMode(2);
            QVERIFY(fetch(url("/echo?a=1")));
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("^/echo\\?a=1\\?(\\d+)$"))
                    .match(source()->plainText());
            QVERIFY2(match.hasMatch(), qPrintable(source()->plainText()));
            const int n = match.captured(1).toInt();
            QVERIFY(n >= 1 && n <= 10000);
            if (window == 0) {
                first = match.captured(1);
            } else {
                QCOMPARE(match.captured(1), first);
            }
        }
    }

    void cancelDuringTransferKeepsTheText() {
        source()->setPlainText(QStringLiteral("keep"));
        QVERIFY(startStalledFetch());
        QCOMPARE(QApplication::activeModalWidget(), progressBox());
        QVERIFY(runner().busy());

        QPushButton* cancel = progressBox()->findChild<QPushButton*>();
        QVERIFY(cancel != nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_COMPARE(ended_->count(), 1);
        QVERIFY(!runner().busy());
        QCOMPARE(source()->plainText(), QStringLiteral("keep"));
        QCOMPARE(storedUrl(), toText(url("/stall")));
        QTRY_VERIFY(progressBox() == nullptr);

        // The next action works as usual.
        QVERIFY(fetch(url("/page")));
        QCOMPARE(source()->plainText(), QStringLiteral("plain page"));
    }

    void closingTheWindowDuringTransferEndsIt() {
        QVERIFY(startStalledFetch());
        ended_.reset();
        ui_.reset();  // returns although the page never ends: the worker is stopped and joined
        QCOMPARE(
            readProfileText(std::filesystem::path(QFile::encodeName(dir_->path()).toStdString()) /
                                "配置文件.ini",
                            kSection, kKey),
            toText(url("/stall")));
    }

    // The real dialogs behind the seam, answered from a queued call.
    void realInputBoxAndQuestion() {
        QtUserDialogs dialogs;
        QString selected;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            QCOMPARE(box->windowTitle(), QStringLiteral("访问网络源码"));
            QCOMPARE(box->labelText(), QStringLiteral("请输入URL地址:"));
            selected = box->findChild<QLineEdit*>()->selectedText();
            box->setTextValue(QStringLiteral("typed"));
            box->accept();
        });
        QCOMPARE(dialogs.inputText("访问网络源码", "请输入URL地址:", "http://old/"),
                 std::optional<QString>("typed"));
        QCOMPARE(selected, QStringLiteral("http://old/"));

        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        QCOMPARE(dialogs.inputText("t", "p", "x"), std::nullopt);

        for (const bool yes : {true, false}) {
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box != nullptr);
                QCOMPARE(box->windowTitle(), QStringLiteral("是否UTF8编码"));
                QCOMPARE(box->icon(), QMessageBox::NoIcon);
                QCOMPARE(box->windowModality(), Qt::ApplicationModal);
                QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            QCOMPARE(dialogs.askYesNo("是否UTF8编码", "是=utf8编码\r\n否=gbk编码"),
                     std::optional<bool>(yes));
        }
    }
};

QTEST_MAIN(FetchWindowTest)
#include "fetch_window_test.moc"
