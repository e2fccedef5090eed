/*
 * Keeps the live-match switch in step with the settings file and turns changes of the inputs into
 * a delayed due() through one single-shot timer. Each restart of the timer pushes the run back by
 * a further kDelay, so only the last change of a burst leads to a run.
 */
#include "LiveMatch.h"

#include <system_error>

#include "CodePage.h"
#include "ProfileFile.h"
#include "SettingsLocation.h"

namespace {

// Function-local statics convert the section and key names once, on first use.
const Text& section() {
    static const Text text = utf8ToText("配置文件");
    return text;
}

const Text& key() {
    static const Text text = utf8ToText("实时匹配");
    return text;
}

}  // namespace

LiveMatch::LiveMatch(QObject* parent) : QObject(parent) {
    delay_.setSingleShot(true);
    delay_.setInterval(kDelay);
    connect(&delay_, &QTimer::timeout, this, &LiveMatch::due);
    read();
}

void LiveMatch::setOn(bool on) {
    if (on != on_) {
        on_ = on;
        emit switched(on_);
    }
    // The user's configuration folder may not exist yet.
    std::error_code error;
    const std::filesystem::path file = settingsFile();
    std::filesystem::create_directories(file.parent_path(), error);
    // The requested value is written even when it equals the current one, so the file records the
    // last choice.
    writeProfileText(file, section(), key(), Text(on ? "1" : "0"));
    if (on_) {
        delay_.start();
    } else {
        delay_.stop();
    }
}

void LiveMatch::inputChanged() {
    if (on_) {
        delay_.start();
    }
}

void LiveMatch::setSettingsDirectory(const std::filesystem::path& directory) {
    file_ = directory / kSettingsFileName;
    // Stopping first keeps a wait begun under the old file from firing after the switch.
    delay_.stop();
    const bool was = on_;
    read();
    if (on_ != was) {
        emit switched(on_);
    }
}

std::filesystem::path LiveMatch::settingsFile() const {
    return file_.empty() ? programSettingsFile() : file_;
}

void LiveMatch::read() {
    // Anything but exactly "1", including a missing key or an unreadable file, reads as off.
    on_ = readProfileText(settingsFile(), section(), key()) == Text("1");
}
