// Small entries for the tests.
#pragma once

#include "entry.h"

inline Entry person(const char* last, const char* first) {
    Entry e;
    e.field(Field::LastName) = last;
    e.field(Field::FirstName) = first;
    return e;
}

// Every field set, with characters that need escaping in a file.
inline Entry everyField() {
    Entry e;
    e.field(Field::LastName) = "O'Brien; Jr";
    e.field(Field::FirstName) = "Siobhán";
    e.field(Field::Address1) = "Flat 2, 10 High St";
    e.field(Field::Address2) = "Rear building";
    e.field(Field::City) = "Köln";
    e.field(Field::State) = "NRW";
    e.field(Field::Postcode) = "50667";
    e.field(Field::Country) = "Deutschland";
    e.field(Field::WorkPhone) = "+49 221 1000";
    e.field(Field::HomePhone) = "+49 221 2000";
    e.field(Field::Email) = "siobhan@example.org";
    e.field(Field::Web) = "https://example.org/~s?a=1;b=2";
    e.field(Field::Cell) = "+49 170 3000";
    e.field(Field::Pager) = "+49 221 4000";
    e.field(Field::Custom1) = "12 May";
    e.field(Field::Custom2) = "Ciarán";
    e.field(Field::Custom3) = "blue";
    e.field(Field::Comments) = "Met at the fair\r\nC:\\notes, \"quoted\"";
    return e;
}
