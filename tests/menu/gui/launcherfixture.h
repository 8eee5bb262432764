// A launcher main window on fake services in a scratch folder, for the
// tests of the add dialog and the capture boxes.
#pragma once

#include "FM1.h"
#include "catalogue.h"
#include "fakedesktop.h"
#include "fakedialogs.h"
#include "fakekeystate.h"
#include "fakemci.h"
#include "scratch.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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
    QByteArray fileBytes(const char* name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    FM1& open() {
        auto fake = std::make_unique<FakeKeyState>();
        keys = fake.get();
        window = std::make_unique<FM1>(LauncherServices{dialogs, desktop, mci, path("hotkey.INI").toStdString(),
                                                        std::move(fake), {}, path("key.bok"), path("bin"), {}});
        EXPECT_TRUE(window->Form_Load());
        return *window;
    }

    // Shows `w` and makes it the active window, so focus changes are real.
    static void activate(QWidget& w) {
        w.show();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    ScratchFolder dir;
    FakeDialogs dialogs;
    FakeDesktop desktop;
    FakeMci mci;
    FakeKeyState* keys = nullptr;
    std::unique_ptr<FM1> window;
};

// Processes events until `condition` holds; false after `ms`.
template <typename Condition>
bool waitUntil(Condition condition, int ms = 10000) { return QTest::qWaitFor(condition, ms); }
