// The pattern history kept in the settings file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "CodePage.h"
#include "PatternHistory.h"
#include "ProfileFile.h"

namespace {

namespace fs = std::filesystem;

std::string gbk(const char* utf8) {
    return utf8ToText(utf8).bytes();
}

class PatternHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("history_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "配置文件.ini";
    }
    void TearDown() override { fs::remove_all(dir_); }

    void writeFile(const std::string& content) const {
        std::ofstream(file_, std::ios::binary) << content;
    }
    std::string readFile() const {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<Text> patterns() const {
        std::vector<Text> result;
        for (const HistoryEntry& e : PatternHistory(file_).entries()) {
            result.push_back(e.pattern);
        }
        return result;
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(PatternHistoryTest, PatternsSurviveTheRoundTrip) {
    // 乗 is 0x81 0x5C in the code page: its trail byte is a backslash.
    std::string big;
    while (big.size() + 4 <= PatternHistory::kMaxPatternBytes) {
        big += gbk("\\乗\r\n");
    }
    big.resize(PatternHistory::kMaxPatternBytes, 'x');
    const HistoryEntry entries[] = {
        {Text(gbk("第一行\r\n(第二行)\\d+\r\n")), true, false},
        {Text(gbk("乗\\n 乗\\")), false, true},
        {Text("\ttabs and trailing spaces  "), false, false},
        {Text("\"quoted\""), true, true},
        {Text(" 'a'"), true, true},
        {Text("a=b;#c[x]"), true, true},
        {Text(big), true, false},
    };
    const PatternHistory history(file_);
    for (const HistoryEntry& e : entries) {
        ASSERT_TRUE(history.add(e));
    }
    const std::vector<HistoryEntry> read = history.entries();
    ASSERT_EQ(read.size(), std::size(entries));
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i], entries[std::size(entries) - 1 - i]) << i;  // newest first
    }
    // One line per entry: every line of the file is a section header or one entry.
    const std::string content = readFile();
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1 + std::ssize(entries));

    const Text tooBig(big + "y");
    EXPECT_FALSE(history.add({tooBig, true, true}));
    EXPECT_FALSE(history.add({Text(), true, true}));
    EXPECT_EQ(history.entries().size(), std::size(entries));
}

TEST_F(PatternHistoryTest, NewestFirstDistinctAndAtMostOneHundred) {
    const PatternHistory history(file_);
    for (int i = 1; i <= 105; ++i) {
        ASSERT_TRUE(history.add({Text(std::to_string(i)), true, true}));
    }
    std::vector<Text> read = patterns();
    ASSERT_EQ(read.size(), PatternHistory::kMaxEntries);
    EXPECT_EQ(read.front(), Text("105"));
    EXPECT_EQ(read.back(), Text("6"));

    // Running one again moves it to the top with the options it ran with now.
    ASSERT_TRUE(history.add({Text("50"), false, false}));
    const std::vector<HistoryEntry> entries = history.entries();
    ASSERT_EQ(entries.size(), PatternHistory::kMaxEntries);
    EXPECT_EQ(entries[0], (HistoryEntry{Text("50"), false, false}));
    EXPECT_EQ(entries[1].pattern, Text("105"));
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const HistoryEntry& e) { return e.pattern == Text("50"); }),
              1);

    ASSERT_TRUE(history.remove(Text("105")));
    EXPECT_FALSE(history.remove(Text("105")));
    read = patterns();
    EXPECT_EQ(read.size(), PatternHistory::kMaxEntries - 1);
    EXPECT_EQ(read[1], Text("104"));
}

TEST_F(PatternHistoryTest, DamagedEntriesAreSkipped) {
    writeFile(gbk("[匹配历史]\r\n"
                  "1=11:good\r\n"
                  "2=11:bad \\q escape\r\n"
                  "3=11:ends in a backslash\\\r\n"
                  "4=no options\r\n"
                  "5=21:a flag that is no flag\r\n"
                  "6=11:\r\n"
                  "this line has no equals sign\r\n"
                  "7=10:good\r\n"  // met before
                  "8=") +
              "11:cut \x81\r\n" + gbk("9=01:two\\r\\nlines\r\n"));
    const std::vector<HistoryEntry> entries = PatternHistory(file_).entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (HistoryEntry{Text("good"), true, true}));
    EXPECT_EQ(entries[1], (HistoryEntry{Text("two\r\nlines"), false, true}));
    // The next write keeps only what could be read.
    ASSERT_TRUE(PatternHistory(file_).add({Text("new"), true, true}));
    EXPECT_EQ(readFile(), gbk("[匹配历史]\r\n1=11:new\r\n2=11:good\r\n3=01:two\\r\\nlines\r\n"));
}

TEST_F(PatternHistoryTest, TheSettingsFileRulesHold) {
    // Other sections, the URL among them, stay byte for byte.
    const std::string others = gbk("; 注释\n[配置文件]\n 网址 = http://a \n\n");
    writeFile(others + gbk("[匹配历史]\n1=11:old\n\n[其他]\nk = v"));
    ASSERT_TRUE(PatternHistory(file_).add({Text("a\r\nb"), true, true}));
    EXPECT_EQ(readFile(), others + gbk("[匹配历史]\n1=11:a\\r\\nb\n2=11:old\n\n[其他]\nk = v"));

    // A link is followed to its target; a read-only target is left as it is.
    const fs::path target = dir_ / "target.ini";
    fs::rename(file_, target);
    fs::create_symlink("target.ini", file_);
    ASSERT_TRUE(PatternHistory(file_).add({Text("c"), true, true}));
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(patterns(), (std::vector<Text>{Text("c"), Text("a\r\nb"), Text("old")}));
    fs::permissions(target, fs::perms::owner_read);
    EXPECT_FALSE(PatternHistory(file_).add({Text("d"), true, true}));
    EXPECT_FALSE(PatternHistory(file_).remove(Text("c")));
    EXPECT_EQ(patterns().size(), 3u);

    // The configuration folder, when the file goes there, is made on first use; no file, no
    // history, and no temporary file left behind.
    const fs::path inConfig = dir_ / "config" / "regex_tool" / "配置文件.ini";
    EXPECT_TRUE(PatternHistory(inConfig).entries().empty());
    ASSERT_TRUE(PatternHistory(inConfig).add({Text("e"), false, true}));
    EXPECT_EQ(PatternHistory(inConfig).entries(),
              (std::vector<HistoryEntry>{{Text("e"), false, true}}));
    EXPECT_EQ(std::distance(fs::directory_iterator(inConfig.parent_path()), {}), 1);
}

}  // namespace
