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

// The settings file of the running program: settingsFilePath for its executable's folder and name
// and the environment, found anew at every call. Needs the application object.
std::filesystem::path programSettingsFile();

// True when the process may create or replace a file in directory.
bool isWritableDirectory(const std::filesystem::path& directory);

// The file whose URL the prompt proposes, given the settingsFile that writes go to (from
// settingsFilePath for programDirectory): that file once it exists; before that, the file beside
// the program when there is one, which may be read-only (its URL is proposed, never replaced).
std::filesystem::path proposedSettingsFile(const std::filesystem::path& settingsFile,
                                           const std::filesystem::path& programDirectory);
