// A printer that takes text line by line, as both programs print: a font
// name and size, text on the current line, a tab to a character column
// (columns are measured in the font's average character width), a new
// line, and the end of the job. The printer starts a new page by itself
// when a page is full; nothing is repeated on the new page.
//
// A tab to a column the line has already passed continues on the next line
// at that column, so a long text never overprints the next column.
//
// endJob() sends the job and reports the first failure, if any; after a
// failure the rest of the job is not printed. A job dropped without endJob()
// is abandoned, never sent.
// Text is UTF-8.
#pragma once

#include "status.h"

#include <string_view>

class LinePrinter {
public:
    virtual ~LinePrinter() = default;

    virtual void setFont(std::string_view name, double points) = 0;
    virtual void print(std::string_view text) = 0;
    virtual void tab(int column) = 0;
    virtual void newLine() = 0;
    // Sends the job; the first failure of the job, if any.
    virtual Status endJob() = 0;

    void line(std::string_view text) {
        print(text);
        newLine();
    }
};
