// "网络URL" on the real main window: the two questions, the settings file, the progress box and
// the page in the source editor, against a loopback server.
#include <QDialogButtonBox>
#include <QDir>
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

#include <zlib.h>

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

// 15 lines of 38 bytes of UTF-8, CR LF included.
const std::string kLines = [] {
    std::string lines;
    for (int i = 1; i <= 15; ++i) {
        lines += QStringLiteral("第%1行：正则表达式與繁體\r\n")
                     .arg(i, 3, 10, QLatin1Char('0'))
                     .toStdString();
    }
    return lines;
}();

std::string gzipped(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A page of 20,000 lines, gzip-compressed and cut in the middle of its stream.
const std::string kCutGzip = [] {
    std::string page;
    for (int i = 0; i < 20000; ++i) {
        page += "line " + std::to_string(i * 7919 % 100003) + "\n";
    }
    const std::string whole = gzipped(page);
    return whole.substr(0, whole.size() / 2);
}();

// About 4 MB of lines of Chinese, emoji and Hangul, CR LF between them.
const std::string kBigPage = [] {
    std::string page;
    for (int i = 0; page.size() < (4u << 20); ++i) {
        page += "<p>第" + std::to_string(i) + "行 正則表達式 😀 한국어</p>\r\n";
    }
    return page;
}();

void serve(const Request& request, Exchange& exchange) {
    const std::string path = request.target.substr(0, request.target.find('?'));
    if (path == "/big") {
        exchange.send(TestHttpServer::response(200, kBigPage));
    } else if (path == "/utf8") {
        exchange.send(TestHttpServer::response(200, kUtf8Page));
    } else if (path == "/gbk") {
        exchange.send(TestHttpServer::response(200, kGbkPage));
    } else if (path == "/echo") {
        exchange.send(TestHttpServer::response(200, request.target));
    } else if (path == "/drop" || path == "/reset") {
        exchange.send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + kLines);
        if (path == "/reset") {
            exchange.resetOnReturn();
        }
    } else if (path == "/gzipCut") {
        exchange.send(TestHttpServer::response(200, kCutGzip, "Content-Encoding: gzip\r\n"));
    } else if (path == "/bigheader") {
        exchange.send(
            TestHttpServer::response(200, "page", "X-Big: " + std::string(110000, 'h') + "\r\n"));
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
        QTest::newRow("spaces around one without a scheme") << "  127.0.0.1/a b  ";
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

    // What the settings file keeps and what the server is asked for; "H" stands for the server.
    void urlStoredAndSent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sent");  // followed by "?N" when it ends in '?'
        QTest::newRow("':' and '@' in the query")
            << "http://H/echo?t=12:00&mail=a@b.c" << true << "http://H/echo?t=12:00&mail=a@b.c"
            << "/echo?t=12:00&mail=a@b.c?";
        QTest::newRow("password, then '@' in the query")
            << "http://ann:secret@H/echo?mail=a@b.c" << true << "http://ann@H/echo?mail=a@b.c"
            << "/echo?mail=a@b.c?";
        QTest::newRow("spaces around and inside")
            << "  http://H/echo?q=a b  " << true << "  http://H/echo?q=a b  "
            << "/echo?q=a%20b?";
        QTest::newRow("Chinese, UTF-8 page")
            << "http://H/echo/中文?q=中文" << true << "http://H/echo/中文?q=中文"
            << "/echo/%E4%B8%AD%E6%96%87?q=%E4%B8%AD%E6%96%87?";
        QTest::newRow("Chinese, GBK page: the query in GBK")
            << "http://H/echo/中文?q=中文" << false << "http://H/echo/中文?q=中文"
            << "/echo/%E4%B8%AD%E6%96%87?q=%D6%D0%CE%C4?";
        QTest::newRow("traditional Chinese, GBK page")
            << "http://H/echo?q=繁體" << false << "http://H/echo?q=繁體"
            << "/echo?q=%B7%B1%F3%77?";
        QTest::newRow("emoji and Korean, which GBK lacks, go as UTF-8")
            << "http://H/echo/😀?q=한국😀" << false
            << "http://H/echo/%F0%9F%98%80?q=%ED%95%9C%EA%B5%AD%F0%9F%98%80"
            << "/echo/%F0%9F%98%80?q=%ED%95%9C%EA%B5%AD%F0%9F%98%80?";
        QTest::newRow("a fragment takes the suffix along")
            << "http://H/echo#top" << true << "http://H/echo#top"
            << "/echo";
    }

    void urlStoredAndSent() {
        QFETCH(QString, typed);
        QFETCH(bool, utf8);
        QFETCH(QString, stored);
        QFETCH(QString, sent);
        const QString host = url("").mid(7);
        typed.replace(QStringLiteral("H"), host);
        stored.replace(QStringLiteral("H"), host);
        selectMode(3);
        QVERIFY(fetch(typed, utf8));
        QVERIFY2(dialogs_.shown.empty(),
                 qPrintable(dialogs_.shown.empty() ? QString() : dialogs_.shown[0].text));
        QCOMPARE(toQString(storedUrl()), stored);
        QCOMPARE(server_->requests().size(), 1u);
        const QString target = QString::fromStdString(server_->requests()[0].target);
        if (sent.endsWith(QLatin1Char('?'))) {
            QVERIFY2(
                QRegularExpression(QStringLiteral("^%1\\d+$").arg(QRegularExpression::escape(sent)))
                    .match(target)
                    .hasMatch(),
                qPrintable(target));
        } else {
            QCOMPARE(target, sent);
        }
    }

    // A page cut short: modes 1 and 2 show what arrived and then say so; mode 3 keeps the text.
    void partialPageShownThenSaid_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        const QString lines = QString::fromStdString(kLines).replace("\r\n", "\n");
        const QString spaces(1000 - static_cast<int>(kLines.size()), QLatin1Char(' '));
        const QString warning = QStringLiteral("连接中断，网页没有下载完整：收到 570 字节");
        const QString error = QStringLiteral("下载失败：") + warning;
        for (const char* path : {"/drop", "/reset"}) {
            QTest::addRow("%s, mode 1", path)
                << 1 << path << lines + spaces << warning << int(MessageIcon::Warning);
            QTest::addRow("%s, mode 2", path)
                << 2 << path << lines << warning << int(MessageIcon::Warning);
            QTest::addRow("%s, mode 3", path)
                << 3 << path << "keep" << error << int(MessageIcon::Error);
        }
        QTest::newRow("gzip stream cut short, mode 3")
            << 3 << "/gzipCut"
            << "keep"
            << QStringLiteral("下载失败：连接中断，网页没有下载完整：收到 %1 字节")
                   .arg(kCutGzip.size())
            << int(MessageIcon::Error);
    }

    void partialPageShownThenSaid() {
        QFETCH(int, mode);
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        QFETCH(int, icon);
        selectMode(mode);
        source()->setPlainText(QStringLiteral("keep"));
        QVERIFY(fetch(url(path.toUtf8().constData())));
        QCOMPARE(source()->plainText(), shown);
        QCOMPARE(dialogs_.shown.size(), 1u);
        QVERIFY2(dialogs_.shown[0].text.startsWith(message), qPrintable(dialogs_.shown[0].text));
        QCOMPARE(int(dialogs_.shown[0].icon), icon);
        QCOMPARE(storedUrl(), toText(url(path.toUtf8().constData())));
    }

    void wrongReasonsNoMore() {
        // A header line over 100 KB: the headers are too large, not the memory too small.
        for (int mode : {1, 2, 3}) {
            dialogs_.shown.clear();
            selectMode(mode);
            QVERIFY(fetch(url("/bigheader")));
            QCOMPARE(dialogs_.shown.size(), 1u);
            QVERIFY2(dialogs_.shown[0].text.startsWith(
                         QStringLiteral("下载失败：服务器发来的响应头太大（一行超过 100 KB）")),
                     qPrintable(dialogs_.shown[0].text));
        }
        // A URL too long for mode 2's room is too long, not invalid.
        dialogs_.shown.clear();
        selectMode(2);
        QVERIFY(fetch(url("/echo?q=") + QString(3000, QLatin1Char('q'))));
        QCOMPARE(dialogs_.shown.size(), 1u);
        QVERIFY2(dialogs_.shown[0].text.startsWith(QStringLiteral("下载失败：网址太长（模式2")),
                 qPrintable(dialogs_.shown[0].text));
    }

    void longUrlsWholeOrRefusedWithAReason() {
        // 40,000 bytes go whole (mode 3 has no room limits of its own).
        selectMode(3);
        const QString query(40000, QLatin1Char('q'));
        QVERIFY(fetch(url("/echo?") + query));
        QVERIFY(dialogs_.shown.empty());
        QVERIFY(QString::fromStdString(server_->requests().at(0).target)
                    .startsWith(QStringLiteral("/echo?") + query + QStringLiteral("?")));

        // Past 64 KiB: said, and nothing is asked, fetched or stored.
        const Text stored = storedUrl();
        const QString tooLong = url("/echo?") + QString(70000, QLatin1Char('q'));
        dialogs_.inputAnswers = {tooLong};
        ui_->click("按钮6");
        QCOMPARE(dialogs_.shown.size(), 1u);
        QCOMPARE(dialogs_.shown[0].icon, MessageIcon::Error);
        QCOMPARE(
            dialogs_.shown[0].text,
            QStringLiteral("网址太长（%1 字节，最长 65536 字节），没有下载").arg(tooLong.size()));
        QCOMPARE(questions().size(), 1u);
        QCOMPARE(server_->requests().size(), 1u);
        QCOMPARE(storedUrl(), stored);

        // The real box takes such a URL whole and is wide enough for a usual one.
        QtUserDialogs dialogs;
        int width = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            width = box->findChild<QLineEdit*>()->width();
            box->accept();
        });
        QCOMPARE(dialogs.inputText("访问网络源码", "请输入URL地址:", tooLong), tooLong);
        QVERIFY2(width >= 480, qPrintable(QString::number(width)));
    }

    void readOnlySettingsFileBesideTheProgramIsProposed() {
        const QString program = dir_->filePath("bin");
        const QString config = dir_->filePath("config");
        QVERIFY(QDir().mkpath(program));
        const std::filesystem::path beside =
            std::filesystem::path(QFile::encodeName(program).toStdString()) / "配置文件.ini";
        const std::string old = utf8ToText("[配置文件]\r\n网址=http://old/\r\n").bytes();
        {
            QFile file(QFile::decodeName(beside.c_str()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old.data(), static_cast<qint64>(old.size()));
        }
        std::filesystem::permissions(beside, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
        const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        runner().setProgramDirectory(beside.parent_path());
        const std::filesystem::path fallback =
            std::filesystem::path(QFile::encodeName(config).toStdString()) / "regex_tool" /
            "配置文件.ini";
        QCOMPARE(runner().settingsFile(), fallback);

        selectMode(2);
        QVERIFY(fetch(url("/page")));
        QCOMPARE(inputs().back()[2], QStringLiteral("http://old/"));
        QCOMPARE(readProfileText(fallback, kSection, kKey), toText(url("/page")));
        QFile file(QFile::decodeName(beside.c_str()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().toStdString(), old);
        dialogs_.inputAnswers.clear();
        ui_->click("按钮6");
        QCOMPARE(inputs().back()[2], url("/page"));

        if (savedConfigHome.isNull()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", savedConfigHome);
        }
    }

    // The main window is destroyed while one of the action's dialogs runs its event loop, as any
    // loop may destroy it; the action then ends without touching it or its handler.
    void windowDestroyedWhileADialogRuns_data() {
        QTest::addColumn<int>("stage");  // the box in whose loop the window goes
        QTest::newRow("URL prompt") << 0;
        QTest::newRow("question about the encoding") << 1;
        QTest::newRow("failure message") << 2;
        QTest::newRow("warning about a partial page") << 3;
    }

    void windowDestroyedWhileADialogRuns() {
        QFETCH(int, stage);
        ended_.reset();
        ui_.reset();
        QtUserDialogs dialogs;
        auto ui = std::make_unique<WindowHarness>(dialogs);
        dialogs.setOwner(ui->window);  // as the program does: the prompt belongs to the window
        ui->window->fetchRunner().setSettingsDirectory(
            QFile::encodeName(dir_->path()).toStdString());
        ui->control<QRadioButton>("单选框_模式2")->setChecked(true);
        const QString target = stage == 2
                                   ? QStringLiteral("http://127.0.0.1:%1/page").arg(unusedPort())
                                   : url("/drop");

        const QPointer<MainWindow> window = ui->window;
        const int closeAt = std::min(stage, 2);  // the prompt, the question, then one message
        int box = 0;                             // boxes done with
        std::function<void()> answer = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == window.data() ||
                modal->objectName() == QStringLiteral("fetchProgress")) {
                if (!window && box == closeAt) {
                    ++box;  // the box went with the window that owned it
                } else if (box <= closeAt) {
                    QTimer::singleShot(0, answer);
                }
                return;
            }
            if (box == closeAt && window) {
                window->close();  // deleted later, by the loop of this box
                QTimer::singleShot(0, answer);
                return;
            }
            if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                input->setTextValue(target);
                input->accept();
            } else if (auto* message = qobject_cast<QMessageBox*>(modal)) {
                QAbstractButton* button = message->button(QMessageBox::Yes);
                (button != nullptr ? button : message->button(QMessageBox::Ok))->click();
            }
            ++box;
            if (box <= closeAt) {
                QTimer::singleShot(0, answer);
            }
        };
        QTimer::singleShot(0, answer);
        ui->click("按钮6");
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull() && box > closeAt, 20000);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(server_->requests().size(), stage == 3 ? 1u : 0u);
        ui.reset();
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

    // The page has arrived and is ready, its hand-over to the window has begun: a Cancel now
    // still keeps the user's text and its undo history; without it the page is shown whole.
    void cancelAtTheHandOverKeepsTheText_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Cancel at the hand-over") << true;
        QTest::newRow("no Cancel") << false;
    }

    void cancelAtTheHandOverKeepsTheText() {
        QFETCH(bool, cancel);
        selectMode(2);
        source()->setPlainText(QStringLiteral("用户的文本\nkeep"));
        const int undoSteps = source()->document().availableUndoSteps();
        // Catches the worker's hand-over, the first queued call it makes to the runner, and
        // clicks Cancel from a call queued behind it, as a user's click would come in.
        struct HandOver : QObject {
            std::function<void()> seen;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::MetaCall && seen) {
                    std::exchange(seen, nullptr)();
                }
                return false;
            }
        } handOver;
        bool boxUpAtHandOver = false;
        handOver.seen = [&] {
            boxUpAtHandOver = progressBox() != nullptr && progressBox()->isVisible();
            if (cancel) {
                QMetaObject::invokeMethod(
                    progressBox(),
                    [this] {
                        QTest::mouseClick(progressBox()->findChild<QPushButton*>(), Qt::LeftButton);
                    },
                    Qt::QueuedConnection);
            }
        };
        runner().installEventFilter(&handOver);
        QVERIFY(fetch(url("/big")));
        runner().removeEventFilter(&handOver);
        QVERIFY(boxUpAtHandOver);
        QTRY_VERIFY(progressBox() == nullptr);
        if (cancel) {
            QCOMPARE(source()->plainText(), QStringLiteral("用户的文本\nkeep"));
            QCOMPARE(source()->document().availableUndoSteps(), undoSteps);
        } else {
            QString expected = toQString(utf8ToText(kBigPage));
            expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QCOMPARE(source()->plainText().size(), expected.size());
            QVERIFY(source()->plainText() == expected);
            QCOMPARE(source()->document().lineCount(), static_cast<int>(expected.count('\n')) + 1);
            QCOMPARE(source()->document().availableUndoSteps(), undoSteps + 1);
        }
        QCOMPARE(storedUrl(), toText(url("/big")));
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
