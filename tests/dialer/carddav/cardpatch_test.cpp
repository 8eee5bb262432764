// Sending an edit starts from the server's card and rewrites only what the
// user changed; a card the book cannot hold exactly is never written back
// where it could not hold it.
#include "cardpatch.h"

#include "syncengine.h"

#include <gtest/gtest.h>

using namespace carddav;

namespace {

const CustomCaptions kCaptions = {"Birthday", "", ""};

const std::string kPhoneCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//EN\r\nUID:zoe-1\r\nFN:Zoe Abel\r\nN:Abel;Zoe;Maria;Dr.;\r\n"
    "item1.TEL;TYPE=CELL:0171 1\r\nitem1.X-ABLABEL:private\r\nTEL;TYPE=CELL:0171 2\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHR\r\n"
    " ofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/2wBDAQkJCQwLDBgNDRgyIRwhMjIy\r\n"
    "NOTE:met in Lyon\r\nX-SOCIALPROFILE;TYPE=twitter:zoe\r\nEND:VCARD\r\n";

TEST(PatchCard, OnlyTheChangedFieldsAreRewrittenEveryOtherLineStays) {
    Entry edited = EntryFromCardText(kPhoneCard, kCaptions);
    EXPECT_EQ(edited.field(Field::FirstName), "Zoe Maria");
    EXPECT_EQ(edited.field(Field::Cell), "0171 1");
    edited.field(Field::HomePhone) = "030 123";
    edited.field(Field::Cell) = "0171 9";
    const std::string patched = PatchCard(kPhoneCard, edited, kCaptions);
    // The new home number is added, the first mobile number rewritten in its group.
    EXPECT_NE(patched.find("TEL;TYPE=home,voice:030 123\r\nEND:VCARD\r\n"), std::string::npos) << patched;
    EXPECT_NE(patched.find("item1.TEL;TYPE=CELL:0171 9\r\n"), std::string::npos) << patched;
    // Everything else, byte for byte: the photo with its folding, the second
    // number, the name with its prefix, the note, the phone's own properties.
    for (const char* kept : {"N:Abel;Zoe;Maria;Dr.;\r\n", "TEL;TYPE=CELL:0171 2\r\n", "item1.X-ABLABEL:private\r\n",
                             "NOTE:met in Lyon\r\n", "X-SOCIALPROFILE;TYPE=twitter:zoe\r\n", "UID:zoe-1\r\n"})
        EXPECT_NE(patched.find(kept), std::string::npos) << kept;
    EXPECT_NE(patched.find(kPhoneCard.substr(kPhoneCard.find("PHOTO"), kPhoneCard.find("NOTE") - kPhoneCard.find("PHOTO"))),
              std::string::npos);
    // Reading it back gives the edited entry.
    EXPECT_EQ(EntryFromCardText(patched, kCaptions), edited);
}

TEST(PatchCard, NamesAddressAndEmptiedFields) {
    Entry edited = EntryFromCardText(kPhoneCard, kCaptions);
    edited.field(Field::LastName) = "Abel-Berg";
    edited.field(Field::City) = "Lyon";
    edited.field(Field::Comments) = "";
    const std::string patched = PatchCard(kPhoneCard, edited, kCaptions);
    EXPECT_NE(patched.find("N:Abel-Berg;Zoe;Maria;Dr.;\r\n"), std::string::npos) << patched;
    EXPECT_NE(patched.find("FN:Zoe Maria Abel-Berg\r\n"), std::string::npos) << patched;
    EXPECT_NE(patched.find("ADR;TYPE=home:;;;Lyon;;;\r\n"), std::string::npos) << patched;
    EXPECT_EQ(patched.find("NOTE"), std::string::npos);
}

TEST(PatchCard, ACardTheBookCannotHoldIsNeverWrittenBackLossy) {
    const std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:x\r\nFN:Ōta Jirō\r\nN:大田;次郎;;;\r\n"
                             "TEL;TYPE=work:03 1\r\nEND:VCARD\r\n";
    bool exact = true;
    Entry shown = EntryFromCardText(card, kCaptions, &exact);
    EXPECT_FALSE(exact);
    EXPECT_EQ(shown.field(Field::LastName), "??");
    EXPECT_EQ(shown.field(Field::WorkPhone), "03 1");
    shown.field(Field::WorkPhone) = "03 2";
    const std::string patched = PatchCard(card, shown, kCaptions);
    EXPECT_NE(patched.find("N:大田;次郎;;;\r\n"), std::string::npos) << patched;
    EXPECT_NE(patched.find("FN:Ōta Jirō\r\n"), std::string::npos) << patched;
    EXPECT_NE(patched.find("TEL;TYPE=work:03 2\r\n"), std::string::npos) << patched;
}

TEST(PatchCard, WhatTheBookAddedToCommentsIsNoNote) {
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo Berg\r\nN:Berg;Bo;;;\r\nORG:Acme\r\n"
                             "NOTE:first\r\nEND:VCARD\r\n";
    Entry e = EntryFromCardText(card, kCaptions);
    EXPECT_EQ(e.field(Field::Comments), "first\r\nOrganisation: Acme");
    e.field(Field::Comments) = "second\r\nOrganisation: Acme";
    const std::string patched = PatchCard(card, e, kCaptions);
    EXPECT_NE(patched.find("NOTE:second\r\n"), std::string::npos) << patched;
    EXPECT_NE(patched.find("ORG:Acme\r\n"), std::string::npos);
}

TEST(PatchCard, CommentsEditedAgainAndAgainNeverTakeTheLabelledLinesIntoTheNote) {
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo Berg\r\nN:Berg;Bo;;;\r\nORG:Acme\r\n"
                       "TEL;TYPE=home:1\r\nTEL;TYPE=home:2\r\nNOTE:first\r\nEND:VCARD\r\n";
    // Each time a line is added after what the box shows, as users do.
    for (int edit = 1; edit <= 3; ++edit) {
        Entry e = EntryFromCardText(card, kCaptions);
        e.field(Field::Comments) = e.field(Field::Comments).str() + "\r\nline " + std::to_string(edit);
        card = PatchCard(card, e, kCaptions);
    }
    EXPECT_EQ(EntryFromCardText(card, kCaptions).field(Field::Comments),
              "first\r\nline 1\r\nline 2\r\nline 3\r\nOrganisation: Acme\r\nPhone (home): 2");
    EXPECT_NE(card.find("NOTE:first\\nline 1\\nline 2\\nline 3\r\n"), std::string::npos) << card;
    EXPECT_NE(card.find("ORG:Acme\r\nTEL;TYPE=home:1\r\nTEL;TYPE=home:2\r\n"), std::string::npos) << card;
    // A labelled line the user deletes takes its property with it.
    Entry e = EntryFromCardText(card, kCaptions);
    e.field(Field::Comments) = "first";
    card = PatchCard(card, e, kCaptions);
    EXPECT_EQ(card.find("ORG:"), std::string::npos) << card;
    EXPECT_EQ(card.find("TEL;TYPE=home:2"), std::string::npos) << card;
    EXPECT_NE(card.find("TEL;TYPE=home:1\r\n"), std::string::npos) << card;
    EXPECT_EQ(EntryFromCardText(card, kCaptions).field(Field::Comments), "first");
}

TEST(ServerAddress, HttpsAnywherePlainHttpOnlyHere) {
    EXPECT_TRUE(CheckServerAddress("https://dav.example.org/").ok());
    EXPECT_TRUE(CheckServerAddress("http://127.0.0.1:5232").ok());
    EXPECT_TRUE(CheckServerAddress("http://localhost/dav").ok());
    EXPECT_TRUE(CheckServerAddress("http://[::1]:80/").ok());
    EXPECT_FALSE(CheckServerAddress("http://dav.example.org/").ok());
    EXPECT_FALSE(CheckServerAddress("http://localhost.example.org/").ok());
    EXPECT_FALSE(CheckServerAddress("http://127.0.0.1@evil.example/").ok());
    EXPECT_FALSE(CheckServerAddress("ftp://127.0.0.1/").ok());
}

}  // namespace
