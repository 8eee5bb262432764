// Hrefs as servers spell them, origins, and which hosts are this machine.
#include "davurl.h"

#include <gtest/gtest.h>

namespace {

using carddav::DavUrl;

TEST(DavUrl, ParsesIntoNormalParts) {
    const auto u = DavUrl::parse("HTTPS://user:pw@Dav.Example.:443/a/./b/../c%7e/d%2fe?x=1#frag");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->scheme, "https");
    EXPECT_EQ(u->host, "dav.example");
    EXPECT_EQ(u->port, 443);
    EXPECT_EQ(u->path, "/a/c~/d%2Fe");
    EXPECT_EQ(u->query, "x=1");
    EXPECT_EQ(u->origin(), "https://dav.example");
    EXPECT_EQ(DavUrl::parse("http://[::1]:5232")->origin(), "http://[::1]:5232");
    EXPECT_EQ(DavUrl::parse("http://[::1]:5232")->path, "/");
    EXPECT_EQ(DavUrl::parse("http://h:80/x")->origin(), "http://h");
}

TEST(DavUrl, RefusesWhatIsNoServerAddress) {
    for (const char* bad : {"", "/a/b", "ftp://h/", "http://", "http://h:0/", "http://h:65536/", "http://h:8x/",
                            "http://h%2e/", "http://a b/", "http://h../", "http://.h/", "http://a..b/", "http://[::1/", "http://[zz]/", "javascript:alert(1)"})
        EXPECT_FALSE(DavUrl::parse(bad)) << bad;
}

TEST(DavUrl, OneKeyForEverySpellingOfAnHref) {
    const DavUrl c = DavUrl::parse("https://dav.example/c/")->withSlash();
    const std::string key = carddav::HrefKey(c, "/c/ann%40x.vcf");
    EXPECT_EQ(key, "/c/ann@x.vcf");
    for (const char* same : {"/c/ann@x.vcf", "ann@x.vcf", "ann%40x.vcf", "./ann%40x%2Evcf", "/c/../c/ann@x.vcf",
                             "https://DAV.example:443/c/ann%40x.vcf", "//dav.example/c/ann@x.vcf", " /c/ann@x.vcf\n"})
        EXPECT_EQ(carddav::HrefKey(c, same), key) << same;
    // Non-ASCII and blanks: escaped or not, one key, escaped upper case.
    EXPECT_EQ(carddav::HrefKey(c, "/c/J\xc3\xb6rg Z.vcf"), carddav::HrefKey(c, "/c/J%c3%b6rg%20Z.vcf"));
    EXPECT_EQ(carddav::HrefKey(c, "/c/J%c3%b6rg%20Z.vcf"), "/c/J%C3%B6rg%20Z.vcf");
    // The collection itself, with or without its slash.
    EXPECT_EQ(carddav::HrefKey(c, "/c"), carddav::HrefKey(c, "https://dav.example/c/"));
    // Different resources stay different.
    EXPECT_NE(carddav::HrefKey(c, "/c/a%2Fb.vcf"), carddav::HrefKey(c, "/c/a/b.vcf"));
    EXPECT_NE(carddav::HrefKey(c, "/c/A.vcf"), carddav::HrefKey(c, "/c/a.vcf"));
    EXPECT_NE(carddav::HrefKey(c, "https://other.example/c/a.vcf"), carddav::HrefKey(c, "/c/a.vcf"));
    EXPECT_NE(carddav::HrefKey(c, "http://dav.example/c/a.vcf"), carddav::HrefKey(c, "/c/a.vcf"));
    // A path that begins with "//" keeps its origin in the key: read back,
    // it must not name another host.
    const std::string doubled = carddav::HrefKey(c, "https://dav.example//evil.example/a.vcf");
    EXPECT_EQ(doubled, "https://dav.example//evil.example/a.vcf");
    EXPECT_EQ(c.resolve(doubled)->host, "dav.example");
    // A key resolves back to the resource it names.
    EXPECT_EQ(c.resolve(key)->str(), "https://dav.example/c/ann@x.vcf");
}

TEST(DavUrl, OneCollectionHoweverTyped) {
    EXPECT_TRUE(carddav::SameCollection("https://Dav.Example/ann/contacts", "https://dav.example:443/ann/contacts/"));
    EXPECT_TRUE(carddav::SameCollection("https://dav.example/ann%40x/c/", "https://dav.example/ann@x/c"));
    EXPECT_FALSE(carddav::SameCollection("https://dav.example/ann/contacts/", "https://dav.example/ann/work/"));
    EXPECT_FALSE(carddav::SameCollection("https://dav.example/c/", "http://dav.example/c/"));
}

TEST(DavUrl, LoopbackOnTheParsedAddressOnly) {
    struct Row {
        const char* url;
        bool loopback;
    };
    const Row rows[] = {
        {"http://127.0.0.1:5232/", true},       {"http://127.9.8.7/", true},
        {"http://[::1]:5232/", true},           {"http://[::ffff:127.0.0.1]/", true},
        {"http://LocalHost/", true},            {"http://localhost./", true},
        {"http://127.attacker.test/", false},   {"http://127.0.0.1.evil.test/", false},
        {"http://localhost.evil.test/", false}, {"http://127.0.0.1@evil.test/", false},
        {"http://[::ffff:10.0.0.1]/", false},   {"http://128.0.0.1/", false},
        {"http://[::2]/", false},               {"http://0.0.0.0/", false},
    };
    for (const Row& r : rows) {
        const auto u = DavUrl::parse(r.url);
        ASSERT_TRUE(u) << r.url;
        EXPECT_EQ(u->isLoopback(), r.loopback) << r.url;
    }
}

}  // namespace
