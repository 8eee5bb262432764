// A launcher main window on fake services in a scratch folder, for the
// tests of the main window, its entry commands, the add dialog and the
// capture boxes.
#pragma once

#include "FM1.h"
#include "catalogue.h"
#include "fakedesktop.h"
#include "fakedialogs.h"
#include "fakekeystate.h"
#include "fakemci.h"
#include "scratch.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

inline CatalogueEntry entry(const char* description, const char* target, const char* hotkey, std::int16_t kind = 1) {
    return makeEntry(description, target, hotkey, kind);
}

// An entry as Set Active leaves a switched-off one: its match field "ffff".
inline CatalogueEntry inactiveEntry(const char* description, const char* target, const char* hotkey) {
    CatalogueEntry e = entry(description, target, hotkey);
    e.hotkeyMatch = fitField("ffff", 25);
    e.active = 0;
    return e;
}

class LauncherFixture : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    void writeFile(const char* name, const QByteArray& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeCatalogue(const std::vector<CatalogueEntry>& entries) {
        std::string bytes;
        for (const CatalogueEntry& e : entries) bytes += encodeRecord(e);
        writeFile("key.bok", QByteArray::fromStdString(bytes));
    }
    void writeSettings(const char* text) { writeFile("hotkey.INI", text); }
    QByteArray fileBytes(const char* name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Builds and loads the window; `withKeys` false stands for a desktop
    // where no key-state source can be opened.
    FM1& open(bool withKeys = true) {
        std::unique_ptr<KeyStateSource> source;
        if (withKeys) {
            auto fake = std::make_unique<FakeKeyState>();
            keys = fake.get();
            source = std::move(fake);
        }
        return open(std::move(source));
    }
    // The same with the key source given, and what to go on with when it stops.
    FM1& open(std::unique_ptr<KeyStateSource> source, decltype(LauncherServices::keysFallback) fallback = nullptr) {
        LauncherServices services{dialogs, desktop, mci, path("hotkey.INI").toStdString(), std::move(source),
                                  "no keyboard here", path("key.bok"), path("bin"), helpFile};
        services.keysFallback = std::move(fallback);
        window = std::make_unique<FM1>(std::move(services));
        EXPECT_TRUE(window->Form_Load());
        return *window;
    }

    QAction* action(const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); }

    // Selects the line of catalogue index `index`, as a click does.
    void select(int index) {
        for (int row = 0; row < window->List1->count(); ++row)
            if (window->List1->item(row)->data(kIndexRole).toInt() == index) {
                window->List1->setCurrentRow(row);
                return;
            }
        FAIL() << "no line for index " << index;
    }

    // Lines of List1 as (text before the tab, item data), in list order.
    std::vector<std::pair<QString, int>> lines() {
        std::vector<std::pair<QString, int>> out;
        for (int row = 0; row < window->List1->count(); ++row) {
            QListWidgetItem* item = window->List1->item(row);
            out.emplace_back(item->text().section(u'\t', 0, 0).trimmed(), item->data(kIndexRole).toInt());
        }
        return out;
    }

    int messagesWithText(const QString& text) const {
        int n = 0;
        for (const auto& s : dialogs.shown) n += s.text == text;
        return n;
    }

    // Shows `w` and makes it the active window, so focus changes are real.
    static void activate(QWidget& w) {
        w.show();
        w.activateWindow();
        // The offscreen platform does not pass the activation on; Qt 6.5
        // deprecates the call that does, with nothing in its place yet.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(&w);
        QT_WARNING_POP
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    ScratchFolder dir;
    FakeDialogs dialogs;
    FakeDesktop desktop;
    FakeMci mci;
    FakeKeyState* keys = nullptr;
    QString helpFile;   // empty: the program has no help
    std::unique_ptr<FM1> window;
};

// Processes events until `condition` holds; false after `ms`.
template <typename Condition>
bool waitUntil(Condition condition, int ms = 10000) { return QTest::qWaitFor(condition, ms); }
