// A setting a program reads, as its help page and manual page must name
// it: the settings file, the section ("[section]" in the file) and the key.
// Each program keeps a table of these beside the code that reads them; a
// test checks that the documents name every row.
#pragma once

#include <string_view>

struct DocumentedSetting {
    std::string_view file;
    std::string_view section;
    std::string_view key;
};
