#include "FetchRunner.h"

#include <QCoreApplication>
#include <QFile>

#include "CodePage.h"
#include "PageFetch.h"
#include "ProfileFile.h"
#include "RememberedUrl.h"
#include "TextOps.h"
#include "Url.h"

namespace {

const char* const kSettingsFileName = "配置文件.ini";

const Text& section() {
    static const Text text = utf8ToText("配置文件");
    return text;
}

const Text& key() {
    static const Text text = utf8ToText("网址");
    return text;
}

}  // namespace

struct FetchRunner::Run {
    int id = 0;
    std::atomic<std::int64_t> received{0};
    std::jthread thread;
};

FetchRunner::FetchRunner(FetchView& view, QObject* parent)
    : QObject(parent),
      view_(view),
      directory_(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()) {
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

std::filesystem::path FetchRunner::settingsFile() const {
    return directory_ / kSettingsFileName;
}

void FetchRunner::start() {
    if (busy()) {
        return;  // only a nested event loop could bring a second click here
    }
    const std::optional<Text> url =
        view_.inputText(QStringLiteral("访问网络源码"), QStringLiteral("请输入URL地址:"),
                        readProfileText(settingsFile(), section(), key()));
    if (!url) {
        return;
    }
    const bool decodeUtf8 =
        view_.askYesNo(QStringLiteral("是否UTF8编码"), QStringLiteral("是=utf8编码\r\n否=gbk编码"));
    rememberUrl(*url);

    const FetchMode mode = view_.selectedMode();
    if (mode == FetchMode::None) {
        storeUrl(*url);
        emit actionEnded();
        return;
    }
    // Only mode 1 reseeds; the other modes go on from wherever the generator stands.
    if (mode == FetchMode::Mode1) {
        random_.seedRandom();
    }
    const Text request = requestUrl(rememberedUrl(), random_.randomInt(1, 10000));

    auto run = std::make_unique<Run>();
    run->id = ++lastRun_;
    activeRun_ = run->id;
    actionUrl_ = *url;
    run->thread = std::jthread([this, id = run->id, mode, url = *url, request, decodeUtf8,
                                received = &run->received](std::stop_token stop) {
        work(id, mode, url, request, decodeUtf8, received, stop);
    });
    runs_.push_back(std::move(run));
    view_.showProgress([this, id = activeRun_] { cancel(id); });
    progressTimer_.start();
}

void FetchRunner::work(int runId, FetchMode mode, Text url, Text request, bool decodeUtf8,
                       std::atomic<std::int64_t>* received, std::stop_token stop) {
    const TransferControl control{stop, received};
    Text page;
    switch (mode) {
        case FetchMode::Mode1:
            page = fetchFirstKilobyte(url, request, control);
            break;
        case FetchMode::Mode2:
            page = bytesToText(session_.httpFetchBody(request, control));
            break;
        case FetchMode::Mode3:
            page = bytesToText(fetchWholeBody(request, control));
            break;
        case FetchMode::None:
            break;
    }
    if (decodeUtf8 && !stop.stop_requested()) {
        page = utf8ToGbk(page);
    }
    QMetaObject::invokeMethod(
        this, [this, runId, page = std::move(page)] { finish(runId, page); }, Qt::QueuedConnection);
}

void FetchRunner::finish(int runId, const Text& page) {
    reap(runId);
    if (runId != activeRun_) {
        return;  // cancelled: the editor keeps the user's text
    }
    view_.closeProgress();
    view_.setSourceText(page);
    endAction();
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
    // A failed write is not reported: the next click proposes the old URL again.
    writeProfileText(settingsFile(), section(), key(), withoutPassword(url));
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
