// The fixture of the dialer's window tests: a main window on a book in a
// temporary folder, with scripted dialogs and a recording desktop.
#pragma once

#include "bookfile.h"
#include "fakedesktop.h"
#include "fakedialogs.h"
#include "frmMain.h"
#include "scratch.h"
#include "serial.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace carddav {
class SecretStore;
}

class DialerWindow : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    std::string bookPath() const { return path("home.bok").toStdString(); }

    static Entry person(std::string last, std::string first) {
        Entry e;
        e.field(Field::LastName) = std::move(last);
        e.field(Field::FirstName) = std::move(first);
        return e;
    }

    // Writes the book file and makes it the remembered one.
    void writeBook(std::vector<Entry> entries) {
        Book book;
        book.assign(std::move(entries));
        ASSERT_TRUE(SaveBook(bookPath(), book).ok());
        ASSERT_TRUE(SettingsFile(ini()).WriteBookPath(bookPath()));
    }
    std::string ini() const { return path("ADDRESS.INI").toStdString(); }

    frmMain& open(LaterWindows later = {}) {
        DialerServices services{.dialogs = *answering, .desktop = *usingDesktop};
        services.serial = serial;
        services.addressIni = ini();
        services.windowSettings = path("Ombrel.ini");
        services.helpFolder = helpFolder;
        services.later = std::move(later);
        services.secrets = secrets;
        window = std::make_unique<frmMain>(std::move(services));
        window->Form_Load();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }

    QStringList listed() const {
        QStringList texts;
        auto* model = window->List1->model();
        for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, 0).data().toString();
        return texts;
    }
    int selectedRow() const {
        const QModelIndexList rows = window->List1->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    void clickRow(int row) {
        const QModelIndex index = window->List1->model()->index(row, 0);
        window->List1->scrollTo(index);
        QTest::mouseClick(window->List1->viewport(), Qt::LeftButton, {},
                          window->List1->visualRect(index).center());
    }
    // Types any text, one key press per character (QTest::keyClicks knows
    // only ASCII).
    static void type(QWidget* widget, const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(widget, &press);
            QCoreApplication::sendEvent(widget, &release);
        }
    }
    QLineEdit* box(Field field) const {
        return qobject_cast<QLineEdit*>(window->Text1.box(field));
    }
    template <typename T>
    T* child(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    ScratchFolder dir;
    FakeDialogs dialogs;
    FakeDialogs* answering = &dialogs;   // the dialogs the window asks; a fixture may put its own
    FakeDesktop desktop;
    Desktop* usingDesktop = &desktop;   // the desktop the window uses; a fixture may put the real one
    SerialLine* serial = nullptr;   // the modem's line; none by default
    carddav::SecretStore* secrets = nullptr;   // the sync's keyring; none: the Secret Service on the session bus
    QString helpFolder;
    std::unique_ptr<frmMain> window;
};
