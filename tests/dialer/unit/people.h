// Small entries for the tests.
#pragma once

#include "entry.h"

inline Entry person(const char* last, const char* first) {
    Entry e;
    e.LastName = last;
    e.FirstName = first;
    return e;
}
