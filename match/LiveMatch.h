#pragma once

#include <chrono>
#include <filesystem>

#include <QObject>
#include <QTimer>

// The switch "实时匹配": while it is on, every change of the match's inputs (pattern, options,
// source text) restarts a wait of kDelay, at whose end due() asks for a run; the switch itself
// lives in the settings file (section "配置文件", key "实时匹配", "1" or "0"). User-interface
// thread only.
class LiveMatch : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDelay{250};

    // Reads the switch from the program's settings file (off when the key is missing).
    explicit LiveMatch(QObject* parent = nullptr);

    bool isOn() const { return on_; }
    // Turns the switch on or off and writes it to the settings file (a failed write is not
    // reported: the switch then starts off again next time). Turning it on asks for a run after
    // kDelay, turning it off forgets a run that was waiting.
    void setOn(bool on);

    // An input of the match changed: while on, (re)starts the wait.
    void inputChanged();

    // Uses the settings file in directory from now on and reads the switch from it, without
    // writing and without asking for a run; for tests.
    void setSettingsDirectory(const std::filesystem::path& directory);
    std::filesystem::path settingsFile() const;

signals:
    // The wait has ended without a newer change: time for a live run.
    void due();
    // The switch changed (setOn or setSettingsDirectory).
    void switched(bool on);

private:
    void read();

    bool on_ = false;
    QTimer delay_;
    std::filesystem::path file_;  // empty: the program's
};
