#include "FetchRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include <cstdlib>
#include <new>

#include "CodePage.h"
#include "PageFetch.h"
#include "PageText.h"
#include "ProfileFile.h"
#include "RememberedUrl.h"
#include "TextOps.h"
#include "Url.h"

namespace {

const Text& section() {
    static const Text text = utf8ToText("配置文件");
    return text;
}

const Text& key() {
    static const Text text = utf8ToText("网址");
    return text;
}

QString failureText(FetchFailure failure, std::int64_t bodyLimit) {
    switch (failure) {
        case FetchFailure::TooLarge:
            return QStringLiteral("网页超过 %1 MB，已停止下载").arg(bodyLimit / (1 << 20));
        case FetchFailure::OutOfMemory:
            return QStringLiteral("内存不足，放不下这个网页，已停止下载");
        case FetchFailure::BadUrl:
            return QStringLiteral("下载失败：网址无效（只能下载 http:// 或 https:// 开头的网址）");
        case FetchFailure::UrlTooLong:
            return QStringLiteral(
                "下载失败：网址太长（模式2 的主机名最长 255 字节，路径和查询合计最长 2047 字节，"
                "用户名和密码各最长 127 字节）");
        case FetchFailure::NameLookup:
            return QStringLiteral("下载失败：找不到服务器（域名解析失败）");
        case FetchFailure::Connect:
            return QStringLiteral("下载失败：无法连接到服务器（连接被拒绝或网络不通）");
        case FetchFailure::Certificate:
            return QStringLiteral("下载失败：服务器的证书不受信任");
        case FetchFailure::Tls:
            return QStringLiteral("下载失败：无法建立安全连接");
        case FetchFailure::Timeout:
            return QStringLiteral("下载失败：连接超时");
        case FetchFailure::Redirects:
            return QStringLiteral("下载失败：重定向次数过多");
        case FetchFailure::Broken:
            return QStringLiteral("下载失败：连接中断，网页没有下载完整");
        case FetchFailure::HeadersTooLarge:
            return QStringLiteral("下载失败：服务器发来的响应头太大（一行超过 100 KB）");
        case FetchFailure::Corrupt:
            return QStringLiteral("下载失败：网页的压缩数据有误，无法解压");
        case FetchFailure::None:
        case FetchFailure::Cancelled:
        case FetchFailure::Other:
            break;
    }
    return QStringLiteral("下载失败");
}

// What arrived of a page cut short, for the failure text or the warning.
QString receivedText(std::int64_t bytes) {
    return QStringLiteral("：收到 %1 字节").arg(bytes);
}

// The warning about a page that arrived in part and is shown all the same.
QString incompleteText(FetchFailure why, std::int64_t received) {
    const QString text = why == FetchFailure::Timeout
                             ? QStringLiteral("连接超时，网页没有下载完整")
                             : QStringLiteral("连接中断，网页没有下载完整");
    return text + receivedText(received);
}

}  // namespace

struct FetchRunner::Run {
    int id = 0;
    std::atomic<std::int64_t> received{0};
    std::jthread thread;
};

FetchRunner::FetchRunner(FetchView& view, QObject* parent)
    : QObject(parent), view_(view), bodyLimit_(TransferControl().maxBodyBytes) {
    progressTimer_.setInterval(kProgressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, [this] {
        if (const Run* run = findRun(activeRun_)) {
            view_.setProgress(run->received.load());
        }
    });
}

FetchRunner::~FetchRunner() {
    // An action cut short by the window closing still stores its confirmed URL.
    if (activeRun_ != 0) {
        view_.closeProgress();
        storeUrl(actionUrl_);
    }
    // A stop request wakes a worker out of its transfer at once; the hand-overs still queued for
    // this object are dropped with it.
    for (auto& run : runs_) {
        run->thread.request_stop();
    }
    for (auto& run : runs_) {
        run->thread.join();
    }
}

void FetchRunner::start() {
    if (busy()) {
        return;  // only a nested event loop could bring a second click here
    }
    // Each dialog runs an event loop, which may destroy the window and this handler with it.
    const QPointer<FetchRunner> alive(this);
    const std::optional<Text> url =
        view_.inputText(QStringLiteral("访问网络源码"), QStringLiteral("请输入URL地址:"),
                        readProfileText(proposalFile(), section(), key()));
    if (!alive || !url) {
        return;
    }
    // Line breaks and tabs that came with a paste are no part of a URL.
    const Text typed = withoutLineBreaksAndTabs(*url);
    if (typed.size() > static_cast<std::size_t>(kMaxUrlBytes)) {
        view_.showError(QStringLiteral("网址太长（%1 字节，最长 %2 字节），没有下载")
                            .arg(typed.size())
                            .arg(kMaxUrlBytes));
        return;
    }
    const std::optional<bool> decodeUtf8 =
        view_.askYesNo(QStringLiteral("是否UTF8编码"), QStringLiteral("是=utf8编码\r\n否=gbk编码"));
    if (!alive || !decodeUtf8) {
        return;  // closed without an answer: like Cancel in the URL prompt
    }
    rememberUrl(typed);

    const FetchMode mode = view_.selectedMode();
    if (mode == FetchMode::None) {
        storeUrl(typed);
        emit actionEnded();
        return;
    }
    // Only mode 1 reseeds; the other modes go on from wherever the generator stands.
    if (mode == FetchMode::Mode1) {
        random_.seedRandom();
    }
    // Spaces around the URL are no part of it; the query goes in the page's encoding, as a form
    // of the page would send it.
    const Text trimmed = trimmedUrl(rememberedUrl());
    const Text request(
        wireUrl(requestUrl(trimmed, random_.randomInt(1, 10000)).view(), *decodeUtf8));

    auto run = std::make_unique<Run>();
    run->id = ++lastRun_;
    activeRun_ = run->id;
    actionUrl_ = typed;
    run->thread =
        std::jthread([this, id = run->id, mode, url = trimmed, request, decodeUtf8 = *decodeUtf8,
                      limit = bodyLimit_, received = &run->received](std::stop_token stop) {
            work(id, mode, url, request, decodeUtf8, limit, received, stop);
        });
    runs_.push_back(std::move(run));
    view_.showProgress([this, id = activeRun_] { cancel(id); });
    progressTimer_.start();
}

void FetchRunner::work(int runId, FetchMode mode, Text url, Text request, bool decodeUtf8,
                       std::int64_t bodyLimit, std::atomic<std::int64_t>* received,
                       std::stop_token stop) {
    TransferControl control{stop, received};
    control.maxBodyBytes = bodyLimit;
    PageResult result;
    // Shared, so that no hand-over copies the page or its line breaks.
    std::shared_ptr<PageText> page;
    try {
        switch (mode) {
            case FetchMode::Mode1:
                result = fetchFirstKilobyte(url, request, control);
                break;
            case FetchMode::Mode2:
                result = session_.httpFetchBody(request, control);
                break;
            case FetchMode::Mode3:
                result = fetchWholeBody(request, control);
                break;
            case FetchMode::None:
                break;
        }
        // The page is made here, whole, so that the user-interface thread only swaps it in; the
        // bytes are freed as it is made, and nothing is made after a stop request.
        if (result.ok() && !stop.stop_requested()) {
            std::optional<PageText> made = pageText(std::move(result.bytes), decodeUtf8, stop);
            result.bytes = std::string();
            if (made) {
                page = std::make_shared<PageText>(std::move(*made));
            } else if (!stop.stop_requested()) {
                result.failure = FetchFailure::OutOfMemory;
            }
        }
    } catch (const std::bad_alloc&) {
        result = PageResult();
        result.failure = FetchFailure::OutOfMemory;
        page.reset();
    }
    if (stop.stop_requested()) {
        QMetaObject::invokeMethod(
            this, [this, runId] { reap(runId); }, Qt::QueuedConnection);
    } else if (!result.ok()) {
        QMetaObject::invokeMethod(
            this,
            [this, runId, failure = result.failure, received = result.received,
             detail = QString::fromStdString(result.detail)] {
                fail(runId, failure, received, detail);
            },
            Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(
            this,
            [this, runId, page = std::move(page), outcome = std::move(result)]() mutable {
                finish(runId, std::move(page), outcome);
            },
            Qt::QueuedConnection);
    }
}

void FetchRunner::finish(int runId, std::shared_ptr<PageText> page, const PageResult& outcome) {
    reap(runId);
    if (runId != activeRun_) {
        dispose(std::move(page));  // cancelled: the editor keeps the user's text
        return;
    }
    // The page goes in at the next turn of the event loop: a Cancel that came in meanwhile (it
    // is queued before this) still keeps the user's text. The box stays up until then.
    QMetaObject::invokeMethod(
        this,
        [this, runId, page = std::move(page), outcome]() mutable {
            show(runId, std::move(page), outcome);
        },
        Qt::QueuedConnection);
}

void FetchRunner::show(int runId, std::shared_ptr<PageText> page, const PageResult& outcome) {
    if (runId != activeRun_) {
        dispose(std::move(page));
        return;
    }
    progressTimer_.stop();
    const bool shown = view_.replaceSourceText(page->text, std::move(page->lineBreaks));
    page->text = QString();  // the editor holds the only copy
    view_.closeProgress();
    endAction();
    if (!shown) {
        view_.showError(failureText(FetchFailure::OutOfMemory, bodyLimit_));
    } else if (outcome.incomplete != FetchFailure::None) {
        QString text = incompleteText(outcome.incomplete, outcome.received);
        if (!outcome.detail.empty()) {
            text += QStringLiteral("\n（%1）").arg(QString::fromStdString(outcome.detail));
        }
        view_.showWarning(text);
    }
}

void FetchRunner::dispose(std::shared_ptr<PageText> page) {
    // Freeing a page of hundreds of megabytes takes about a tenth of a second: not on this thread.
    auto run = std::make_unique<Run>();
    run->id = ++lastRun_;
    run->thread = std::jthread([this, id = run->id, page = std::move(page)]() mutable {
        page.reset();
        QMetaObject::invokeMethod(
            this, [this, id] { reap(id); }, Qt::QueuedConnection);
    });
    runs_.push_back(std::move(run));
}

void FetchRunner::fail(int runId, FetchFailure failure, std::int64_t received,
                       const QString& detail) {
    reap(runId);
    if (runId != activeRun_) {
        return;
    }
    view_.closeProgress();
    // The URL is stored before the box, which waits for the user.
    endAction();
    QString text = failureText(failure, bodyLimit_);
    if (failure == FetchFailure::Broken || (failure == FetchFailure::Timeout && received > 0)) {
        text +=
            (failure == FetchFailure::Timeout ? QStringLiteral("，网页没有下载完整") : QString()) +
            receivedText(received);
    }
    if (!detail.isEmpty() && failure != FetchFailure::TooLarge) {
        text += QStringLiteral("\n（%1）").arg(detail);
    }
    view_.showError(text);
}

void FetchRunner::cancel(int runId) {
    if (runId != activeRun_) {
        return;
    }
    if (Run* run = findRun(runId)) {
        run->thread.request_stop();
    }
    view_.closeProgress();
    endAction();
}

void FetchRunner::endAction() {
    progressTimer_.stop();
    activeRun_ = 0;
    storeUrl(actionUrl_);
    actionUrl_ = Text();
    emit actionEnded();
}

void FetchRunner::storeUrl(const Text& url) const {
    // The user's configuration folder may not exist yet. A failed write is not reported: the next
    // click proposes the old URL again.
    std::error_code error;
    const std::filesystem::path file = settingsFile();
    std::filesystem::create_directories(file.parent_path(), error);
    writeProfileText(file, section(), key(), withoutPassword(url));
}

std::filesystem::path FetchRunner::settingsFile() const {
    if (!file_.empty()) {
        return file_;
    }
    if (!programDirectory_.empty()) {
        return settingsFilePath(programDirectory_, kProgramName, std::getenv("XDG_CONFIG_HOME"),
                                std::getenv("HOME"));
    }
    return programSettingsFile();
}

std::filesystem::path FetchRunner::proposalFile() const {
    if (!file_.empty()) {
        return file_;
    }
    const std::filesystem::path directory =
        programDirectory_.empty()
            ? std::filesystem::path(
                  QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString())
            : programDirectory_;
    return proposedSettingsFile(settingsFile(), directory);
}

FetchRunner::Run* FetchRunner::findRun(int runId) const {
    for (const auto& run : runs_) {
        if (run->id == runId) {
            return run.get();
        }
    }
    return nullptr;
}

void FetchRunner::reap(int runId) {
    for (auto it = runs_.begin(); it != runs_.end(); ++it) {
        if ((*it)->id == runId) {
            (*it)->thread.join();
            runs_.erase(it);
            return;
        }
    }
}
