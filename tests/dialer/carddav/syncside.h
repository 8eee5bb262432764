// What the sync tests share on the dialer's side: entries and cards to
// start from, a transport that lets a test act just before a request goes,
// and finding and editing an entry of a book as the window would.
#pragma once

#include "book.h"
#include "davhttp.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline Entry person(std::string last, std::string first, std::string cell = {}) {
    Entry e;
    e.field(Field::LastName) = std::move(last);
    e.field(Field::FirstName) = std::move(first);
    e.field(Field::Cell) = std::move(cell);
    return e;
}

inline std::string card(const std::string& uid, const std::string& last, const std::string& first = "Sam",
                        const std::string& more = {}) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + first + " " + last + "\r\nN:" + last + ";" + first +
           ";;;\r\n" + more + "END:VCARD\r\n";
}

// Passes requests on; `before` may do something to the world first.
class Watching : public carddav::HttpClient {
public:
    Watching(carddav::HttpClient& inner, std::function<void(const carddav::HttpRequest&)> before)
        : inner_(inner), before_(std::move(before)) {}
    std::vector<carddav::HttpResponse> send(const std::vector<carddav::HttpRequest>& requests) override {
        for (const carddav::HttpRequest& r : requests) before_(r);
        return inner_.send(requests);
    }

private:
    carddav::HttpClient& inner_;
    std::function<void(const carddav::HttpRequest&)> before_;
};

// The live entry with that last name, -1 when none.
inline int IndexOf(const Book& book, std::string_view last) {
    for (int i = 0; i < book.size(); ++i)
        if (!book.at(i).Deleted && book.at(i).field(Field::LastName) == last) return i;
    return -1;
}

// As the window's Update does.
inline void Edit(Book& book, std::string_view last, Field field, std::string value) {
    const int i = IndexOf(book, last);
    ASSERT_GE(i, 0) << last;
    Entry e = book.at(i);
    e.field(field) = std::move(value);
    book.UpdateItem(book.names().rowOfLink(i), e);
}
