// Reading servers' Multi-Status replies, whatever prefixes they choose.
#include "davxml.h"

#include <gtest/gtest.h>

namespace {

TEST(MultiStatus, ReadsResponsesRemovalsAndTheToken) {
    const std::string body = R"(<?xml version="1.0"?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
 <response><href>/ann/contacts/a.vcf</href>
  <propstat><prop><getetag>"e1"</getetag><C:address-data>BEGIN:VCARD&#13;
END:VCARD&#13;
</C:address-data></prop><status>HTTP/1.1 200 OK</status></propstat>
  <propstat><prop><displayname/></prop><status>HTTP/1.1 404 Not Found</status></propstat>
 </response>
 <response><href>https://dav.example/ann/contacts/b%20c.vcf</href><status>HTTP/1.1 404 Not Found</status></response>
 <sync-token>http://radicale.org/ns/sync/42</sync-token>
</multistatus>)";
    dav::MultiStatus ms;
    ASSERT_TRUE(dav::ParseMultiStatus(body, ms).ok());
    ASSERT_EQ(ms.responses.size(), 2u);
    EXPECT_EQ(ms.responses[0].href, "/ann/contacts/a.vcf");
    EXPECT_TRUE(ms.responses[0].found);
    EXPECT_EQ(ms.responses[0].etag, "\"e1\"");
    EXPECT_EQ(ms.responses[0].addressData, "BEGIN:VCARD\r\nEND:VCARD\r\n");
    EXPECT_EQ(ms.responses[1].status, 404);
    EXPECT_FALSE(ms.responses[1].found);
    EXPECT_EQ(dav::HrefPath(ms.responses[1].href), "/ann/contacts/b%20c.vcf");
    EXPECT_EQ(ms.syncToken, "http://radicale.org/ns/sync/42");
}

TEST(MultiStatus, DiscoveryProperties) {
    const std::string body = R"(<d:multistatus xmlns:d="DAV:" xmlns:card="urn:ietf:params:xml:ns:carddav">
<d:response><d:href>/ann/</d:href><d:propstat><d:prop>
 <d:current-user-principal><d:href>/ann/</d:href></d:current-user-principal>
 <card:addressbook-home-set><d:href>/ann/books/</d:href></card:addressbook-home-set>
</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
<d:response><d:href>/ann/books/c/</d:href><d:propstat><d:prop>
 <d:resourcetype><d:collection/><card:addressbook/></d:resourcetype><d:displayname>Contacts</d:displayname>
</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
</d:multistatus>)";
    dav::MultiStatus ms;
    ASSERT_TRUE(dav::ParseMultiStatus(body, ms).ok());
    ASSERT_EQ(ms.responses.size(), 2u);
    EXPECT_EQ(ms.responses[0].principal, "/ann/");
    EXPECT_EQ(ms.responses[0].homeSet, "/ann/books/");
    EXPECT_FALSE(ms.responses[0].addressBook);
    EXPECT_TRUE(ms.responses[1].addressBook);
    EXPECT_EQ(ms.responses[1].displayName, "Contacts");
}

TEST(MultiStatus, RefusesWhatIsNoMultiStatus) {
    const char* bad[] = {
        "",
        "<html><body>Login</body></html>",
        "<d:multistatus xmlns:d=\"DAV:\"><d:response>",
        // Entities are never expanded.
        "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
        "<d:multistatus xmlns:d=\"DAV:\">&b;</d:multistatus>",
        // Another namespace's multistatus is not DAV's.
        "<multistatus xmlns=\"urn:x\"/>",
    };
    for (const char* body : bad) {
        SCOPED_TRACE(body);
        dav::MultiStatus ms;
        EXPECT_FALSE(dav::ParseMultiStatus(body, ms).ok());
    }
    std::string deep = "<d:multistatus xmlns:d=\"DAV:\">";
    for (int i = 0; i < 10000; ++i) deep += "<d:x>";
    dav::MultiStatus ms;
    EXPECT_FALSE(dav::ParseMultiStatus(deep, ms).ok());
}

TEST(MultiStatus, BodiesEscapeWhatTheyCarry) {
    EXPECT_NE(dav::Multiget({"/a&b<c>.vcf"}).find("<d:href>/a&amp;b&lt;c&gt;.vcf</d:href>"), std::string::npos);
    EXPECT_NE(dav::SyncCollection("t\"1").find("<d:sync-token>t&quot;1</d:sync-token>"), std::string::npos);
    EXPECT_EQ(dav::StatusCode("HTTP/1.1 412 Precondition Failed"), 412);
    EXPECT_EQ(dav::StatusCode("HTTP/1.1 20"), 0);
}

}  // namespace
