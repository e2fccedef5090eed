#include "SettingsLocation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

bool isWritableDirectory(const std::filesystem::path& directory) {
    struct stat info {};
    return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(directory.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path settingsFilePath(const std::filesystem::path& programDirectory,
                                       const std::string& programName, const char* xdgConfigHome,
                                       const char* home) {
    const std::filesystem::path beside = programDirectory / kSettingsFileName;
    struct stat info {};
    if (::stat(beside.c_str(), &info) == 0) {
        if (S_ISREG(info.st_mode) && (info.st_mode & 0222) != 0 &&
            ::access(beside.c_str(), W_OK) == 0) {
            return beside;
        }
    } else if (isWritableDirectory(programDirectory)) {
        return beside;
    }
    std::filesystem::path configHome;
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
        configHome = xdgConfigHome;
    } else if (home != nullptr && home[0] != '\0') {
        configHome = std::filesystem::path(home) / ".config";
    } else {
        return beside;
    }
    return configHome / programName / kSettingsFileName;
}

std::filesystem::path proposedSettingsFile(const std::filesystem::path& settingsFile,
                                           const std::filesystem::path& programDirectory) {
    const std::filesystem::path beside = programDirectory / kSettingsFileName;
    struct stat info {};
    if (settingsFile == beside || ::stat(settingsFile.c_str(), &info) == 0 ||
        ::stat(beside.c_str(), &info) != 0) {
        return settingsFile;
    }
    return beside;
}

std::filesystem::path programSettingsFile() {
    const QFileInfo info(QCoreApplication::applicationFilePath());
    return settingsFilePath(QFile::encodeName(info.absolutePath()).toStdString(),
                            QFile::encodeName(info.fileName()).toStdString(),
                            std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}
