#pragma once

#include <filesystem>
#include <string>

// Where the settings file "配置文件.ini" lives. Any thread.

inline constexpr const char* kSettingsFileName = "配置文件.ini";

// Beside the program (programDirectory / 配置文件.ini) for portable use: when a file there may be
// written, or when there is none and the folder may be written. Otherwise, as for a program
// installed in a folder the user cannot write (/usr/bin), in the user's configuration folder:
// configHome / programName / 配置文件.ini, where configHome is xdgConfigHome when it is an absolute
// path, else home/.config. Beside the program also when neither variable gives a folder.
// xdgConfigHome and home may be null (the variables are not set).
std::filesystem::path settingsFilePath(const std::filesystem::path& programDirectory,
                                       const std::string& programName, const char* xdgConfigHome,
                                       const char* home);

// settingsFilePath for the running program, from its executable's path and the environment.
// REQUIRES: a QCoreApplication exists.
std::filesystem::path programSettingsFile();

// True when the process may create or replace a file in directory.
bool isWritableDirectory(const std::filesystem::path& directory);
