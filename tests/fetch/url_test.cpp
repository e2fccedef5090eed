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
        // The query and the fragment are kept as typed, ':' and '@' included.
        {"http://h/echo?t=12:00&mail=a@b.c", "http://h/echo?t=12:00&mail=a@b.c",
         "http://h/echo?t=12:00&mail=a@b.c"},
        {"http://ann:secret@h/p?t=1:2&m=a@b#x:y@z", "http://ann@h/p?t=1:2&m=a@b#x:y@z",
         "http://h/p?t=1:2&m=a@b#x:y@z"},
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
        {"  ann:secret@h", "  ann@h"},
        // A ':' and an '@' after the first '?' or '#' lie in the query or the fragment.
        {"http://h?a:secret@c", "http://h?a:secret@c"},
        {"http://h/p:x?mail=a@b", "http://h/p:x?mail=a@b"},
        {"http://h/#t=12:00@x", "http://h/#t=12:00@x"},
        {"http://h/echo?t=12:00&mail=a@b.c", "http://h/echo?t=12:00&mail=a@b.c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withoutPassword(Text(c.url)), Text(c.stored)) << c.url;
    }
}

TEST(UrlTest, WireForm) {
    const struct {
        const char* typed;  // UTF-8 here, code page 936 as the URL holds it
        bool queryUtf8;
        const char* wire;
    } cases[] = {
        // A host outside ASCII in its punycode form, the path as UTF-8, the query in the page's
        // encoding.
        {"http://例子.测试/路径?q=中", true,
         "http://xn--fsqu00a.xn--0zwm56d/%E8%B7%AF%E5%BE%84?q=%E4%B8%AD"},
        {"http://例子.测试/路径?q=中", false,
         "http://xn--fsqu00a.xn--0zwm56d/%E8%B7%AF%E5%BE%84?q=%D6%D0"},
        {"https://u:p@中文.com:8443/", true, "https://u:p@xn--fiq228c.com:8443/"},
        // Both bytes of a double-byte character, though the second is the letter 'w'.
        {"http://h/?q=繁體", false, "http://h/?q=%B7%B1%F3%77"},
        {"http://h/繁體", false, "http://h/%E7%B9%81%E9%AB%94"},
        // Spaces and control characters inside; a '%' as typed; '?' in the fragment is no query.
        {"http://h/a b?q=x y\x7F", false, "http://h/a%20b?q=x%20y%7F"},
        {"http://h/%41%zz?q=%D6", true, "http://h/%41%zz?q=%D6"},
        {"http://h/p#中?x", false, "http://h/p#%E4%B8%AD?x"},
        // A character the code page lacks arrives percent-encoded as UTF-8 and stays so.
        {"http://h/%F0%9F%98%80?q=%F0%9F%98%80", false, "http://h/%F0%9F%98%80?q=%F0%9F%98%80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wireUrl(utf8ToText(c.typed).view(), c.queryUtf8), c.wire)
            << c.typed << (c.queryUtf8 ? " (UTF-8)" : " (GBK)");
    }
    EXPECT_EQ(withoutLineBreaksAndTabs(Text("\thttp://h/a\r\nb\n c\r")), Text("http://h/ab c"));
    EXPECT_EQ(trimmedUrl(Text("   http://h/a b  ")), Text("http://h/a b"));
    EXPECT_EQ(trimmedUrl(Text("   ")), Text());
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
