#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <thread>

#include <QObject>
#include <QTimer>

#include "FetchView.h"
#include "HttpSession.h"
#include "PageFetch.h"
#include "PageText.h"
#include "RandomGenerator.h"
#include "SettingsLocation.h"
#include "Text.h"

// The action of "网络URL": proposes the URL stored in the settings file, asks for the URL and the
// page's encoding, fetches the page in the selected mode on a worker thread while the view's
// modal progress box is up, puts the page into the source editor and stores the URL. A page that
// arrived only in part (modes 1 and 2) is shown and then said to be incomplete, with the warning
// icon.
//
// Lives on the user-interface thread. One action at a time: the progress box keeps every other
// window from taking input while the transfer runs and the page is decoded, and stays up until
// the page is in the editor. The worker makes the page whole (decoded, line breaks found), so the
// editor takes it in one short step. Cancel, up to that step, ends the action at once and leaves
// the source editor as it was; the worker is told to stop, hands nothing more over and copies
// nothing more. A failed
// transfer leaves the editor as it was and says why in a box with the error icon. Closing the
// question about the encoding without an answer ends the action: nothing is fetched or stored; so
// does a URL longer than kMaxUrlBytes, which is said. The dialogs' event loops may destroy the
// window, and this handler with it: the action then ends without touching either.
// The destructor stops and joins every worker, so none outlives the view; a stopped worker never
// waits for a name lookup, so this takes no time.
class FetchRunner : public QObject {
    Q_OBJECT

public:
    explicit FetchRunner(FetchView& view, QObject* parent = nullptr);
    ~FetchRunner() override;

    // The click handler.
    void start();

    // The settings file that is written: settingsFilePath for the executable (or for a program in
    // the directory set by setProgramDirectory), found anew at every use, unless a settings
    // directory is set.
    void setSettingsDirectory(const std::filesystem::path& directory) {
        file_ = directory / kSettingsFileName;
    }
    void setProgramDirectory(const std::filesystem::path& directory) {
        programDirectory_ = directory;
        file_.clear();
    }
    std::filesystem::path settingsFile() const;
    // The file whose URL is proposed: proposedSettingsFile of the above.
    std::filesystem::path proposalFile() const;

    // The largest page kept, in bytes (256 MiB unless set).
    void setBodyLimit(std::int64_t bytes) { bodyLimit_ = bytes; }

    // True from the start of a transfer until its action has ended.
    bool busy() const { return activeRun_ != 0; }

    static constexpr int kProgressIntervalMs = 100;
    // The program name under which setProgramDirectory finds the configuration folder's file.
    static constexpr const char* kProgramName = "regex_tool";

signals:
    // Emitted on the user-interface thread when a confirmed action has ended: the page is shown,
    // the transfer failed (before its box is shown) or was cancelled, or no mode was selected. The
    // URL is stored by then.
    void actionEnded();

private:
    struct Run;

    // Runs on the worker thread; hands its page over with a queued call.
    void work(int runId, FetchMode mode, Text url, Text request, bool decodeUtf8,
              std::int64_t bodyLimit, std::atomic<std::int64_t>* received, std::stop_token stop);
    // The page's hand-over from the worker, and the swap into the editor one turn of the event
    // loop later.
    void finish(int runId, std::shared_ptr<PageText> page, const PageResult& outcome);
    void show(int runId, std::shared_ptr<PageText> page, const PageResult& outcome);
    // Frees a page that is not shown on a thread of its own.
    void dispose(std::shared_ptr<PageText> page);
    void fail(int runId, FetchFailure failure, std::int64_t received, const QString& detail);
    void cancel(int runId);
    void endAction();
    void storeUrl(const Text& url) const;
    Run* findRun(int runId) const;
    void reap(int runId);

    FetchView& view_;
    std::filesystem::path file_;              // empty: the program's
    std::filesystem::path programDirectory_;  // empty: the executable's
    std::int64_t bodyLimit_;
    RandomGenerator random_;
    HttpSession session_;
    QTimer progressTimer_;
    int lastRun_ = 0;
    int activeRun_ = 0;  // the run whose action is under way, 0 for none
    Text actionUrl_;     // the URL of that action, as typed
    std::list<std::unique_ptr<Run>> runs_;
};
