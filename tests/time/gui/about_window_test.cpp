// The About window: title, memory, current host, and the two links.
#include "fixture.h"

#include "captions.h"
#include "frmAbout.h"
#include "frmSettings.h"
#include "machine.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

using AboutWindow = TimeWindowTest;

namespace {
QColor textColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Runs `inside` once the modal window opened by `open` shows, then closes it.
template <typename Window>
void whileModal(const std::function<void()>& open, const std::function<void(Window&)>& inside) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* modal = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!modal) return;
        seen = true;
        inside(*modal);
        modal->done(0);
    });
    open();
    EXPECT_TRUE(seen);
}
}  // namespace

TEST_F(AboutWindow, ShowsTitleMemoryAndTheHostInUse) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    storeSettings("127.0.0.1", 3);
    frmMain& w = load();
    frmAbout about(desktop, QString::fromStdString(w.general.currentHost), &w);
    EXPECT_EQ(about.windowTitle(), "About Time");
    EXPECT_EQ(about.lblTitle->text(), "Time version 1.0.0");
    EXPECT_EQ(about.lblAvailableMem->text().toStdString(),
              captions::memoryCaption(machine::totalPhysicalMemoryBytes(), ","));
    EXPECT_EQ(about.lblSpecial->text(), "127.0.0.1");
    EXPECT_TRUE(about.cmdOK->isDefault());
}

TEST_F(AboutWindow, OpenedFromTheMenusWithTheHostJustApplied) {
    storeSettings("127.0.0.1", 3);
    frmMain& w = load();
    frmSettings settings(w);
    settings.cboServers[0]->setEditText("localhost");
    settings.cmdApply->click();

    for (QAction* entry : {w.mnuAbout, w.mnuSysAbout}) {
        whileModal<frmAbout>([&] { entry->trigger(); },
                             [](frmAbout& about) { EXPECT_EQ(about.lblSpecial->text(), "localhost"); });
    }
    whileModal<frmSettings>([&] { w.cmdOptions->click(); },
                            [](frmSettings& s) { EXPECT_EQ(s.cboServers[0]->currentText(), "localhost"); });
}

TEST_F(AboutWindow, LinksTurnBlueUnderTheMouseAndOpen) {
    frmAbout about(desktop, "host");
    about.show();
    const QColor blue(0, 0, 255), black(Qt::black);
    EXPECT_EQ(textColour(about.lblURL), black);
    EXPECT_EQ(textColour(about.lblEmail), black);

    QTest::mouseMove(about.lblURL);
    QEvent enterUrl(QEvent::Enter);
    QApplication::sendEvent(about.lblURL, &enterUrl);
    EXPECT_EQ(textColour(about.lblURL), blue);
    EXPECT_EQ(textColour(about.lblEmail), black);

    QEvent enterEmail(QEvent::Enter);
    QApplication::sendEvent(about.lblEmail, &enterEmail);
    EXPECT_EQ(textColour(about.lblURL), black);
    EXPECT_EQ(textColour(about.lblEmail), blue);

    QMouseEvent overWindow(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                           Qt::NoModifier);
    QApplication::sendEvent(&about, &overWindow);
    EXPECT_EQ(textColour(about.lblEmail), black);

    click(about.lblURL);
    click(about.lblEmail);
    ASSERT_EQ(desktop.calls.size(), 2);
    EXPECT_EQ(desktop.calls[0].target, "http://" + about.lblURL->text());
    EXPECT_EQ(desktop.calls[1].target, "mailto:" + about.lblEmail->text());
    EXPECT_FALSE(about.lblURL->text().contains("://"));
}
