// The main window of the tests that print for real: a saved book in a
// scratch folder, the system's print dialog and Qt's printer.
#pragma once

#include "bookfile.h"
#include "dialogs.h"
#include "fakedesktop.h"
#include "frmMain.h"
#include "scratch.h"

#include <memory>
#include <string>
#include <vector>

inline Entry person(const char* last, const char* first, const char* work) {
    Entry e;
    e.field(Field::LastName) = last;
    e.field(Field::FirstName) = first;
    e.field(Field::WorkPhone) = work;
    return e;
}

class PrintingWindow {
public:
    explicit PrintingWindow(const ScratchFolder& dir) : dir_(dir) {}

    std::string ini() const { return dir_.filePath("ADDRESS.INI").toStdString(); }
    // Saves the book and makes it the remembered one.
    bool writeBook(std::vector<Entry> entries) const {
        const std::string bookPath = dir_.filePath("home.bok").toStdString();
        Book book;
        book.assign(std::move(entries));
        return SaveBook(bookPath, book).ok() && SettingsFile(ini()).WriteBookPath(bookPath);
    }
    frmMain& open() {
        DialerServices services{.dialogs = dialogs_,
                                .desktop = desktop_,
                                .addressIni = ini(),
                                .windowSettings = dir_.filePath("Ombrel.ini"),
                                .helpFolder = {},
                                .printers = openQtLinePrinter,
                                .later = {}};
        main_ = std::make_unique<frmMain>(std::move(services));
        main_->Form_Load();
        main_->show();
        return *main_;
    }

private:
    const ScratchFolder& dir_;
    QtDialogs dialogs_;
    FakeDesktop desktop_;
    std::unique_ptr<frmMain> main_;
};
