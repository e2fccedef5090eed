#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CodePage.h"
#include "PageText.h"
#include "TextQt.h"

namespace {

// What the editor got before the page was made in slices: the whole page through the code page
// in one go, then its line breaks as LF.
QString wholeConversion(const std::string& bytes, bool decodeUtf8) {
    Text text(bytes.substr(0, bytes.find('\0')));
    if (decodeUtf8) {
        text = utf8ToText(text.view());
    }
    QString s = toQString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QChar(0x2029), QLatin1Char('\n'));
    return s;
}

std::string repeated(const std::string& unit, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) {
        out += unit;
    }
    return out;
}

// Pages of a few megabytes, so that characters, CR LF pairs and ill-formed sequences fall on
// the edges of the slices.
TEST(PageText, SlicesGiveWhatTheWholeConversionGives) {
    std::mt19937 random(7);
    std::string noise(3u << 20, '\0');
    for (char& c : noise) {
        // Mostly bytes from 0x80 on, with CR, LF and a zero byte late in the page.
        const unsigned r = random() % 16;
        c = static_cast<char>(r == 0 ? '\r' : r == 1 ? '\n' : 0x80 + random() % 0x80);
    }
    std::string noiseWithZero = noise;
    noiseWithZero[(5u << 19) + 3] = '\0';
    const std::string utf8 = repeated(
        "第一行 正則表達式 😀 한국어 e\xcc\x81\r\n\r\r\n\xe2\x80\xa9 bad \xe4\xb8 \xff", 3u << 20);
    const std::string gbk =
        toText(QString::fromStdString(repeated("中文 繁體 ok\r\n\r", 3u << 20))).bytes();
    struct Case {
        const char* name;
        const std::string& bytes;
    };
    for (const Case& c : {Case{"random bytes", noise}, Case{"zero byte", noiseWithZero},
                          Case{"UTF-8 text", utf8}, Case{"GBK text", gbk}}) {
        for (const bool decodeUtf8 : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (decodeUtf8 ? ", as UTF-8" : ", as GBK"));
            const QString expected = wholeConversion(c.bytes, decodeUtf8);
            const std::optional<PageText> page = pageText(c.bytes, decodeUtf8, {});
            ASSERT_TRUE(page);
            ASSERT_EQ(page->text.size(), expected.size());
            ASSERT_TRUE(page->text == expected);
            std::vector<int> breaks;
            for (qsizetype i = expected.indexOf('\n'); i >= 0; i = expected.indexOf('\n', i + 1)) {
                breaks.push_back(static_cast<int>(i));
            }
            EXPECT_EQ(page->lineBreaks, breaks);
        }
    }
}

TEST(PageText, EmptyPageAndStopRequest) {
    const std::optional<PageText> empty = pageText(std::string(), true, {});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->text.isEmpty());
    EXPECT_TRUE(empty->lineBreaks.empty());

    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(pageText(std::string(100, 'x'), false, stop.get_token()));
}

}  // namespace
