// The settings file: reading and writing one key of a GBK INI file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "CodePage.h"
#include "ProfileFile.h"
#include "SettingsLocation.h"

namespace {

namespace fs = std::filesystem;

// Section and key as GBK Text, matching file contents written through gbk().
const Text kSection = utf8ToText("配置文件");
const Text kKey = utf8ToText("网址");

// Runs body as a user without special rights (in a child process when we are root, who may write
// anything) and returns its result.
bool asOrdinaryUser(const std::function<bool()>& body) {
    // A caller that is not root already lacks special rights, so body runs in this process.
    if (::geteuid() != 0) {
        return body();
    }
    // As root, the child drops its rights while the parent keeps them for the rest of the test.
    // Only the exit status comes back, so body reports through its bool rather than through
    // assertions.
    const pid_t child = ::fork();
    if (child == 0) {
        // setgid comes first, because once setuid gives up root the process could no longer change
        // its group. && stops at the first failure, so body never runs with rights half dropped.
        const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && body();
        ::_exit(ok ? 0 : 1);
    }
    // True only for a child that was forked, exited normally and returned 0; a failed fork returns
    // -1 and gives false.
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The GBK bytes of a UTF-8 literal, for file contents.
std::string gbk(const char* utf8) {
    return utf8ToText(utf8).bytes();
}

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named per process id and removed first, in case an earlier run with the same id left it
        // behind.
        dir_ = fs::temp_directory_path() / ("profile_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The file lives inside dir_, so filesInDir sees any temporary file a writer leaves next
        // to it.
        file_ = dir_ / "配置文件.ini";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode keeps \r\n and GBK bytes exactly as given.
    void writeFile(const std::string& content) const {
        std::ofstream(file_, std::ios::binary) << content;
    }
    std::string readFile() const {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    Text read() const { return readProfileText(file_, kSection, kKey); }
    bool write(const Text& value) const { return writeProfileText(file_, kSection, kKey, value); }
    // Counts every entry in dir_; the tests expect 1, the settings file alone.
    int filesInDir() const {
        return static_cast<int>(std::distance(fs::directory_iterator(dir_), {}));
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(ProfileFileTest, ReadsTheKeyByTheUsualRules) {
    const struct {
        const char* name;
        std::string content;
        std::string expected;
    } cases[] = {
        {"plain", gbk("[配置文件]\r\n网址=http://a/b\r\n"), "http://a/b"},
        {"no final line break", gbk("[配置文件]\n网址=http://a"), "http://a"},
        {"spaces around names and values", gbk("  [ 配置文件 ]\t\n\t网址 =  http://x  \n"),
         "http://x"},
        {"enclosing double quotes", gbk("[配置文件]\n网址=\"  x  \"\n"), "  x  "},
        {"enclosing single quotes", gbk("[配置文件]\n网址='y'\n"), "y"},
        {"one quote only", gbk("[配置文件]\n网址=\"y\n"), "\"y"},
        {"comment lines", gbk("[配置文件]\n;网址=no\n# 网址=no\n网址=yes\n"), "yes"},
        {"the key in another section", gbk("[其他]\n网址=no\n[配置文件]\nx=1\n"), ""},
        {"the first section and key count",
         gbk("[配置文件]\n网址=first\n网址=second\n[配置文件]\n网址=third\n"), "first"},
        {"empty value", gbk("[配置文件]\n网址=\n"), ""},
        {"equals signs in the value", gbk("[配置文件]\n网址=http://h/?a=1&b=2\n"),
         "http://h/?a=1&b=2"},
        {"a line without equals sign", gbk("[配置文件]\n网址\n"), ""},
    };
    // Each case overwrites the same file; values are compared as GBK Text.
    for (const auto& c : cases) {
        writeFile(c.content);
        EXPECT_EQ(read(), Text(c.expected)) << c.name;
    }
}

TEST_F(ProfileFileTest, NamesIgnoreTheCaseOfLettersButNotOfTrailBytes) {
    // Raw bytes: 0x81 is a GBK lead byte, and 0x61, its trail byte, would read as 'a' in ASCII.
    writeFile("[Settings]\r\nURL=x\r\n\x81\x61=gbk\r\n");
    EXPECT_EQ(readProfileText(file_, "settings", "url"), Text("x"));
    // 0x81 0x41 and 0x81 0x61 are two different characters, not one in two cases.
    EXPECT_EQ(readProfileText(file_, "SETTINGS", "\x81\x61"), Text("gbk"));
    // Folding the trail byte like an ASCII letter would wrongly find the key under 0x81 0x41,
    // whose trail byte is 'A' in ASCII.
    EXPECT_EQ(readProfileText(file_, "SETTINGS", "\x81\x41"), Text());
}

TEST_F(ProfileFileTest, NothingToRead) {
    EXPECT_EQ(read(), Text()) << "no file";
    writeFile(gbk("[配置文件]\n网址=x\n"));
    EXPECT_EQ(readProfileText(file_, Text(), kKey), Text());
    EXPECT_EQ(readProfileText(file_, kSection, Text()), Text());
    // An empty path, like a directory, reads as an empty value.
    EXPECT_EQ(readProfileText(fs::path(), kSection, kKey), Text());
    EXPECT_EQ(readProfileText(dir_, kSection, kKey), Text()) << "a directory";
}

TEST_F(ProfileFileTest, LongValuesAreCut) {
    // 12000 single-byte letters, more than kMaxProfileValue, come back cut to exactly that many.
    const std::string ascii(12000, 'a');
    writeFile(gbk("[配置文件]\n网址=") + ascii + "\n");
    EXPECT_EQ(read(), Text(ascii.substr(0, kMaxProfileValue)));

    // Double-byte characters: the cut at 10,239 bytes would split one, which is left out.
    std::string chinese;
    // Each 中 is two GBK bytes, so the value is a run of whole two-byte characters.
    while (chinese.size() < 12000) {
        chinese += gbk("中");
    }
    writeFile(gbk("[配置文件]\n网址=") + chinese + "\n");
    // The byte before the cut is the lead byte of a character whose trail byte lies past it, so
    // the value ends one byte earlier, after the last whole character.
    EXPECT_EQ(read(), Text(chinese.substr(0, kMaxProfileValue - 1)));
}

TEST_F(ProfileFileTest, WritesOnlyTheKey) {
    // A new file uses CRLF, while an existing file keeps its own breaks. The key's line is
    // rewritten without its spaces. A value with spaces at its edges or enclosing quotes is
    // wrapped in double quotes, so the reader, which strips spaces and one enclosing pair, gives
    // it back unchanged.
    const struct {
        const char* name;
        std::optional<std::string> before;  // nullopt: no file
        std::string value;
        std::string after;
    } cases[] = {
        {"first use", std::nullopt, "http://a", gbk("[配置文件]\r\n网址=http://a\r\n")},
        {"replaced in place, everything else kept",
         gbk("; note\r\n[其他]\r\nk = v\r\n\r\n[配置文件]\r\nx=1\r\n  网址 = old \r\ny=2\r\n"),
         "new", gbk("; note\r\n[其他]\r\nk = v\r\n\r\n[配置文件]\r\nx=1\r\n网址=new\r\ny=2\r\n")},
        {"added at the end of its section", gbk("[配置文件]\r\nx=1\r\n\r\n[其他]\r\nk=v\r\n"), "u",
         gbk("[配置文件]\r\nx=1\r\n网址=u\r\n\r\n[其他]\r\nk=v\r\n")},
        {"section added after other content, line breaks of the file kept", gbk("[其他]\nk=v"), "u",
         gbk("[其他]\nk=v\n[配置文件]\n网址=u\n")},
        {"last line without a break", gbk("[配置文件]\n网址=old"), "u", gbk("[配置文件]\n网址=u")},
        {"empty value", gbk("[配置文件]\n网址=old\n"), "", gbk("[配置文件]\n网址=\n")},
        {"spaces kept by quotes", std::nullopt, " http://a ",
         gbk("[配置文件]\r\n网址=\" http://a \"\r\n")},
        {"a quoted value keeps its quotes", std::nullopt, "'x'",
         gbk("[配置文件]\r\n网址=\"'x'\"\r\n")},
    };
    // Each case starts from no file or from its before content.
    for (const auto& c : cases) {
        fs::remove(file_);
        if (c.before) {
            writeFile(*c.before);
        }
        ASSERT_TRUE(write(Text(c.value))) << c.name;
        EXPECT_EQ(readFile(), c.after) << c.name;
        EXPECT_EQ(read(), Text(c.value)) << c.name << ": reads back unchanged";
        EXPECT_EQ(filesInDir(), 1) << c.name << ": no temporary file left";
    }
}

TEST_F(ProfileFileTest, AFailedWriteLeavesTheOldFile) {
    const std::string old = gbk("[配置文件]\r\n网址=old\r\n");
    writeFile(old);

    // A value containing \r\n is refused rather than written.
    EXPECT_FALSE(write(Text("a\r\nb"))) << "a line break would make a second line";
    EXPECT_EQ(readFile(), old);

    // A directory that cannot be written to, even by root: its name is a regular file's.
    EXPECT_FALSE(writeProfileText(file_ / "配置文件.ini", kSection, kKey, "x"));

    // A full disk, even for root: the process may not write a byte more than the limit.
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored just above, so going past the size limit makes the write fail instead of
    // ending the test process.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    // 16 bytes is less than both the old file and the new content, so writing the new file fails
    // part way.
    tight.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const bool written = write(Text(std::string(100, 'n')));
    // Restored before checking, so that later reads, writes and test output are not held to 16
    // bytes.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(), old);
    EXPECT_EQ(filesInDir(), 1) << "the half-written temporary file is removed";
}

TEST_F(ProfileFileTest, ANamedPipeIsNeitherWaitedForNorReplaced) {
    ASSERT_EQ(::mkfifo(file_.c_str(), 0666), 0);
    EXPECT_EQ(read(), Text());  // returns at once although no one writes the pipe
    // The FIFO is refused for writing and left in place rather than replaced by a regular file.
    EXPECT_FALSE(write("x"));
    EXPECT_TRUE(fs::is_fifo(file_));
}

TEST_F(ProfileFileTest, ALinkIsFollowedToItsTarget) {
    const fs::path target = dir_ / "elsewhere" / "target.ini";
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << gbk("[配置文件]\r\n网址=old\r\n");
    // A relative target, resolved from the link's own folder dir_.
    fs::create_symlink("elsewhere/target.ini", file_);
    EXPECT_EQ(read(), Text("old"));
    ASSERT_TRUE(write("new"));
    // The write changed the target's content and left the link a link.
    EXPECT_TRUE(fs::is_symlink(file_));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              gbk("[配置文件]\r\n网址=new\r\n"));

    // A link whose target does not exist yet: the target comes into being.
    fs::remove(file_);
    // A dangling link: the write creates new.ini where the link points.
    fs::create_symlink("elsewhere/new.ini", file_);
    ASSERT_TRUE(write("first"));
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_TRUE(fs::is_regular_file(dir_ / "elsewhere" / "new.ini"));
    EXPECT_EQ(read(), Text("first"));
}

TEST_F(ProfileFileTest, AReadOnlyFileIsLeftAsItIs) {
    const std::string old = gbk("[配置文件]\r\n网址=old\r\n");
    writeFile(old);
    // Read permission only, for owner, group and others.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(write("new"));
    EXPECT_EQ(readFile(), old);
    EXPECT_EQ(read(), Text("old"));
}

TEST_F(ProfileFileTest, AFileThatMayBeWrittenInAFolderThatMayNotIsWrittenInPlace) {
    // The old value is longer than the new one, so an in-place write must also shorten the file;
    // the expected content has no trailing bytes.
    writeFile(gbk("[配置文件]\r\n网址=a much longer old value\r\n"));
    ::chmod(file_.c_str(), 0666);
    ::chmod(dir_.c_str(), 0755);  // root's folder: an ordinary user may not add a file to it
    // As root, the ordinary user may write the file but cannot add a temporary file to the folder,
    // so the write must go in place. When the test is not run as root, the folder is the user's
    // own and writable, and only the result is checked.
    EXPECT_TRUE(asOrdinaryUser([&] { return write("new"); }));
    EXPECT_EQ(readFile(), gbk("[配置文件]\r\n网址=new\r\n"));
    EXPECT_EQ(filesInDir(), 1);
}

TEST_F(ProfileFileTest, AFileOfManyLineBreaks) {
    // Millions of empty lines before the section: read and rewritten in one pass.
    const std::string breaks(1 << 20, '\n');
    // 1 << 20 = 1,048,576 LF bytes come before the section.
    writeFile(breaks + gbk("[配置文件]\n网址=old\n"));
    EXPECT_EQ(read(), Text("old"));
    ASSERT_TRUE(write("new"));
    EXPECT_EQ(readFile(), breaks + gbk("[配置文件]\n网址=new\n"));
    // A file of line breaks alone gets the new section appended, using LF as the file does.
    writeFile(breaks);
    ASSERT_TRUE(write("x"));
    EXPECT_EQ(readFile(), breaks + gbk("[配置文件]\n网址=x\n"));
}

TEST_F(ProfileFileTest, AWholeSectionIsReadAndReplaced) {
    const Text history = utf8ToText("历史");
    const std::vector<ProfileEntry> entries = {
        {"1", utf8ToText("中文")}, {"2", Text(" spaced ")}, {"3", Text("'q'")}, {"4", Text()}};
    const struct {
        const char* name;
        std::optional<std::string> before;  // nullopt: no file
        std::string after;
    } cases[] = {
        {"first use", std::nullopt,
         gbk("[历史]\r\n1=中文\r\n2=\" spaced \"\r\n3=\"'q'\"\r\n4=\r\n")},
        {"the section's lines replaced, comments in it too, the rest kept byte for byte",
         gbk("; note\n[配置文件]\n网址 = x \n[历史]\n;old\nold=1\n\n\n[其他]\nk=v"),
         gbk("; note\n[配置文件]\n网址 = x \n[历史]\n1=中文\n2=\" spaced \"\n3=\"'q'\"\n4=\n\n\n"
             "[其他]\nk=v")},
        {"added after a last line without a break", gbk("[配置文件]\r\n网址=x"),
         gbk("[配置文件]\r\n网址=x\r\n[历史]\r\n1=中文\r\n2=\" spaced \"\r\n3=\"'q'\"\r\n4=\r\n")},
        {"only the first section of the name", gbk("[历史]\nold=1\n[历史]\nkept=2\n"),
         gbk("[历史]\n1=中文\n2=\" spaced \"\n3=\"'q'\"\n4=\n[历史]\nkept=2\n")},
    };
    // Each case also reads the section back and checks that no temporary file remains.
    for (const auto& c : cases) {
        fs::remove(file_);
        if (c.before) {
            writeFile(*c.before);
        }
        ASSERT_TRUE(writeProfileSection(file_, history, entries)) << c.name;
        EXPECT_EQ(readFile(), c.after) << c.name;
        EXPECT_EQ(readProfileSection(file_, history), entries) << c.name;
        EXPECT_EQ(filesInDir(), 1) << c.name << ": no temporary file left";
    }

    // Emptied, the section keeps its header; the other section's key still reads.
    writeFile(gbk("[历史]\n1=a\n[配置文件]\n网址=u\n"));
    // An empty entry list leaves the header with no lines under it, and the section after it is
    // untouched.
    ASSERT_TRUE(writeProfileSection(file_, history, {}));
    EXPECT_EQ(readFile(), gbk("[历史]\n[配置文件]\n网址=u\n"));
    EXPECT_EQ(read(), Text("u"));
}

TEST_F(ProfileFileTest, SectionValuesAreNotCut) {
    // The key functions cut at kMaxProfileValue; a section's values come back whole.
    std::string big;
    // Each "长a" is three GBK bytes, repeated past 200,000 bytes, far over kMaxProfileValue.
    while (big.size() < 200000) {
        big += gbk("长a");
    }
    ASSERT_TRUE(writeProfileSection(file_, "h", {{"1", Text(big)}, {"2", "b"}}));
    const auto entries = readProfileSection(file_, "h");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].value, Text(big));
    // The same value read through the key reader is cut to exactly kMaxProfileValue bytes.
    EXPECT_EQ(readProfileText(file_, "h", "1").size(), static_cast<std::size_t>(kMaxProfileValue));
}

TEST_F(ProfileFileTest, SectionWritesKeepTheFileRules) {
    // Each invalid input fails before anything is written, so the file still does not exist
    // afterwards.
    EXPECT_FALSE(writeProfileSection(file_, "h", {{"a=b", "x"}})) << "a key with '='";
    EXPECT_FALSE(writeProfileSection(file_, "h", {{"1", "x\ny"}})) << "a line break";
    EXPECT_FALSE(writeProfileSection(file_, Text(), {}));
    EXPECT_FALSE(fs::exists(file_));
    // A directory reads as an empty list.
    EXPECT_EQ(readProfileSection(dir_, "h"), std::vector<ProfileEntry>()) << "a directory";

    // A link is followed; a read-only target is left as it is.
    const fs::path target = dir_ / "target.ini";
    std::ofstream(target, std::ios::binary) << "[x]\r\nk=v\r\n";
    fs::create_symlink("target.ini", file_);
    ASSERT_TRUE(writeProfileSection(file_, "h", {{"1", "a"}}));
    EXPECT_TRUE(fs::is_symlink(file_));
    std::ifstream in(target, std::ios::binary);
    // The target's CRLF breaks are used for the appended section.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[x]\r\nk=v\r\n[h]\r\n1=a\r\n");
    // Read-only for its owner: the next write fails and entry 1=a stays.
    fs::permissions(target, fs::perms::owner_read);
    EXPECT_FALSE(writeProfileSection(file_, "h", {{"1", "b"}}));
    EXPECT_EQ(readProfileSection(file_, "h"), (std::vector<ProfileEntry>{{"1", "a"}}));
}

TEST_F(ProfileFileTest, SettingsBesideTheProgramOrInTheConfigurationFolder) {
    const fs::path program = dir_ / "bin";
    const fs::path config = dir_ / "config";
    fs::create_directories(program);
    ::chmod(program.c_str(), 0755);
    ::chmod(dir_.c_str(), 0755);
    const fs::path beside = program / "配置文件.ini";
    const fs::path inConfig = config / "regex_tool" / "配置文件.ini";
    // Resolves the settings path for this program folder and application name, given
    // XDG_CONFIG_HOME and HOME values.
    const auto where = [&](const char* xdg, const char* home) {
        return settingsFilePath(program, "regex_tool", xdg, home);
    };

    // A folder we may write: beside the program.
    if (::geteuid() != 0) {
        // Not root: give the owner write access; root may write there anyway.
        fs::permissions(program, fs::perms::owner_all);
    }
    // A writable program folder wins over the configuration folder.
    EXPECT_EQ(where(config.c_str(), "/home/ann"), beside);

    // A folder we may not write: the configuration folder, $XDG_CONFIG_HOME else ~/.config.
    const auto checkAsOrdinaryUser = [&](const char* xdg, const char* home, const fs::path& want) {
        // Not root: the owner loses write access. As root, the folder belongs to root with mode
        // 0755, so the user that asOrdinaryUser switches to cannot write it.
        if (::geteuid() != 0) {
            fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
        }
        const bool ok = asOrdinaryUser([&] { return where(xdg, home) == want; });
        // Restored after each check, so the next one starts from the same writable folder.
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
        return ok;
    };
    EXPECT_TRUE(checkAsOrdinaryUser(config.c_str(), "/home/ann", inConfig));
    // With no XDG_CONFIG_HOME, or a relative one, the path falls back to .config under the given
    // home.
    EXPECT_TRUE(
        checkAsOrdinaryUser(nullptr, "/home/ann", "/home/ann/.config/regex_tool/配置文件.ini"));
    EXPECT_TRUE(
        checkAsOrdinaryUser("relative", "/home/ann", "/home/ann/.config/regex_tool/配置文件.ini"));

    // A settings file beside the program that may be written still wins; a read-only one does not.
    std::ofstream(beside) << "[x]\n";
    ::chmod(beside.c_str(), 0666);
    // The writable file beside the program wins even though its folder is not writable.
    EXPECT_TRUE(checkAsOrdinaryUser(config.c_str(), "/home/ann", beside));
    ::chmod(beside.c_str(), 0444);
    // Made read-only, the file beside the program no longer wins.
    EXPECT_TRUE(checkAsOrdinaryUser(config.c_str(), "/home/ann", inConfig));
}

TEST_F(ProfileFileTest, TheUrlProposedComesFromTheFileBesideTheProgramUntilTheOtherExists) {
    const fs::path program = dir_ / "bin";
    const fs::path beside = program / "配置文件.ini";
    const fs::path inConfig = dir_ / "config" / "regex_tool" / "配置文件.ini";
    fs::create_directories(program);
    // A path beside the program is proposed as it stands.
    EXPECT_EQ(proposedSettingsFile(beside, program), beside);
    // When neither file exists, the given path is proposed.
    EXPECT_EQ(proposedSettingsFile(inConfig, program), inConfig) << "neither exists";
    std::ofstream(beside) << "[x]\n";
    // The file beside the program exists and the other does not, so it is proposed.
    EXPECT_EQ(proposedSettingsFile(inConfig, program), beside) << "a read-only file beside";
    fs::create_directories(inConfig.parent_path());
    std::ofstream(inConfig) << "[x]\n";
    // Once the configuration-folder file exists, it is proposed instead.
    EXPECT_EQ(proposedSettingsFile(inConfig, program), inConfig) << "the file written to";
}

}  // namespace
