// URL helpers, the random suffix and the page decoding.
#include <gtest/gtest.h>

#include <set>

#include "CodePage.h"
#include "PageFetch.h"
#include "RandomGenerator.h"
#include "RememberedUrl.h"
#include "Url.h"

namespace {

TEST(UrlTest, SecretsAreLeftOut) {
    const struct {
        const char* url;
        const char* withoutPassword;
        const char* withoutUserInfo;
    } cases[] = {
        {"http://ann:secret@h:8080/p?q#f", "http://ann@h:8080/p?q#f", "http://h:8080/p?q#f"},
        {"https://ann:a:b@h", "https://ann@h", "https://h"},
        {"http://ann:@h/", "http://ann@h/", "http://h/"},
        {"http://ann@h/", "http://ann@h/", "http://h/"},
        {"http://u:p@x@h/", "http://u@h/", "http://h/"},  // the last '@' ends the user information
        {"  http://u:p@h/  ", "  http://u@h/  ", "  http://h/  "},
        {"http://u:p@[::1]:80/", "http://u@[::1]:80/", "http://[::1]:80/"},
        // An '@' after the authority is no user information for the transfer.
        {"http://h/a@c", "http://h/a@c", "http://h/a@c"},
        {"http://h:8080/a@c", "http://h:8080/a@c", "http://h:8080/a@c"},
        {"no scheme", "no scheme", "no scheme"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withoutPassword(Text(c.url)), Text(c.withoutPassword)) << c.url;
        EXPECT_EQ(withoutUserInfo(Text(c.url)), Text(c.withoutUserInfo)) << c.url;
    }
}

TEST(UrlTest, NoPasswordWhateverTheUrlLooksLike) {
    // URLs that do not split cleanly still lose everything between the user name and the '@'.
    const struct {
        const char* url;
        const char* stored;
    } cases[] = {
        {"http://ann:pa/ss@example.com/", "http://ann@example.com/"},
        {"http://ann:pa#ss@host/", "http://ann@host/"},
        {"http://ann:pa?ss@host/", "http://ann@host/"},
        {"ann:secret@example.com/page", "ann@example.com/page"},
        {"http:/ann:secret@example.com/", "http:/ann@example.com/"},
        {"HTTPS://ann:secret@h:99/x", "HTTPS://ann@h:99/x"},
        {"http://h:80/a:secret@c", "http://h:80/a@c"},
        {"http://h?a:secret@c", "http://h?a@c"},
        {"  ann:secret@h", "  ann@h"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withoutPassword(Text(c.url)), Text(c.stored)) << c.url;
    }
}

TEST(UrlTest, WireForm) {
    // A host outside ASCII in its punycode form; the rest percent-encoded as typed (GBK).
    EXPECT_EQ(wireUrl(utf8ToText("http://例子.测试/路径?q=中").view()),
              "http://xn--fsqu00a.xn--0zwm56d/%C2%B7%BE%B6?q=%D6%D0");
    EXPECT_EQ(wireUrl(utf8ToText("https://u:p@中文.com:8443/").view()),
              "https://u:p@xn--fiq228c.com:8443/");
    // A character the code page lacks arrives percent-encoded as UTF-8 and stays so.
    EXPECT_EQ(wireUrl("http://h/%F0%9F%98%80"), "http://h/%F0%9F%98%80");
    EXPECT_EQ(withoutLineBreaksAndTabs(Text("\thttp://h/a\r\nb\n c\r")), Text("http://h/ab c"));
}

TEST(UrlTest, Split) {
    const auto parts = splitUrl("HTTPS://u:p@[::1]:8443/a/b?x=1#frag");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->scheme, "HTTPS");
    EXPECT_TRUE(isWebScheme(parts->scheme));
    EXPECT_EQ(parts->user, "u");
    EXPECT_EQ(parts->password, "p");
    EXPECT_EQ(parts->host, "[::1]");
    EXPECT_EQ(parts->port, "8443");
    EXPECT_EQ(parts->pathAndQuery, "/a/b?x=1");

    const auto bare = splitUrl("http://h");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->user);
    EXPECT_EQ(bare->host, "h");
    EXPECT_EQ(bare->pathAndQuery, "");

    for (const char* bad : {"", "h/p", "://h/p", "http://", "http:///p", "http://u@/p"}) {
        EXPECT_FALSE(splitUrl(bad)) << bad;
    }
    for (const char* scheme : {"ftp", "file", " http", "httpx"}) {
        EXPECT_FALSE(isWebScheme(scheme)) << scheme;
    }
}

TEST(UrlTest, RequestUrlAppendsTheSuffixWhateverTheUrlHolds) {
    EXPECT_EQ(requestUrl("http://h/p", 7), Text("http://h/p?7"));
    EXPECT_EQ(requestUrl("http://h/p?a=1", 10000), Text("http://h/p?a=1?10000"));
    EXPECT_EQ(requestUrl("http://h/p#top", 1), Text("http://h/p#top?1"));
    EXPECT_EQ(requestUrl("", 5), Text("?5"));
    EXPECT_EQ(wireUrl("http://h/\xD6\xD0 %41?q=\xCE\xC4"), "http://h/%D6%D0 %41?q=%CE%C4");
}

TEST(RandomGeneratorTest, FixedStartAndReseeds) {
    RandomGenerator a;
    RandomGenerator b;
    for (int i = 0; i < 100; ++i) {
        const int n = a.randomInt(1, 10000);
        ASSERT_EQ(n, b.randomInt(1, 10000)) << "a new generator always starts the same way";
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 10000);
    }
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        seen.insert(a.randomInt(1, 3));
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3})) << "both bounds are included";

    // Two reseeds within the same millisecond still differ.
    a.seedRandom();
    const auto first = a.lastSeed();
    a.seedRandom();
    EXPECT_NE(a.lastSeed(), first);
}

TEST(PageDecodingTest, Utf8ToGbk) {
    const struct {
        const char* name;
        std::string utf8;
        std::string gbk;
    } cases[] = {
        {"Chinese", "正则 abc", utf8ToText("正则 abc").bytes()},
        {"empty", "", ""},
        {"spaces stay spaces", "a   ", "a   "},
        {"a byte-order mark is converted, not removed", "\xEF\xBB\xBFx", "?x"},
        {"a character the code page lacks", "a\xF0\x9F\x98\x80z", "a?z"},
        {"a character cut at the end", "\xE4\xB8\xAD\xE6\x96", utf8ToText("中").bytes() + "?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToGbk(Text(c.utf8)), Text(c.gbk)) << c.name;
    }
}

TEST(RememberedUrlTest, KeptUntilReleased) {
    EXPECT_EQ(rememberedUrl(), Text());
    rememberUrl("http://a/");
    rememberUrl("http://b/");
    EXPECT_EQ(rememberedUrl(), Text("http://b/"));
    releaseRememberedUrl();
    EXPECT_EQ(rememberedUrl(), Text());
    releaseRememberedUrl();  // nothing left to release
    EXPECT_EQ(rememberedUrl(), Text());
}

}  // namespace
