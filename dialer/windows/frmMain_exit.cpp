// frmMain: hiding to the tray, and the exit.
#include "frmMain.h"

#include "busycursor.h"
#include "programmain.h"
#include "tray.h"

#include <QCloseEvent>
#include <QMenu>
#include <QSettings>
#include <QSystemTrayIcon>

void frmMain::cmdHide_Click() {
    if (!trayIcon) {
        trayIcon = new QSystemTrayIcon(windowIcon(), this);
        trayIcon->setObjectName(QStringLiteral("trayIcon"));
        trayIcon->setToolTip(QStringLiteral("Ombrel"));
        // Right-button release opens "show" / "exit".
        trayIcon->setContextMenu(mnumenu);
        connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
            if (trayBusy_ || why != QSystemTrayIcon::DoubleClick) return;
            trayBusy_ = true;
            showFromTray();
            trayBusy_ = false;
        });
    }
    trayIcon->show();
    tray::hideWindow(this);
}

void frmMain::mnushow_Click() {
    if (trayBusy_) return;
    trayBusy_ = true;
    showFromTray();
    trayBusy_ = false;
}

void frmMain::showFromTray() {
    tray::showWindow(this);
    removeTrayIcon();
}

void frmMain::removeTrayIcon() {
    if (!trayIcon) return;
    trayIcon->hide();
    // It may be the sender of the signal being handled.
    trayIcon->deleteLater();
    trayIcon = nullptr;
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (exiting_ || Exitprogram()) event->accept();
    else event->ignore();
}

bool frmMain::Exitprogram() {
    if (exiting_) return true;
    removeTrayIcon();
    // Entries without a book: ask where to keep them; declining lets them go.
    if (askForPathIfNeeded()) {
        SaveResult result;
        {
            BusyCursor busy;
            result = session_.Exit();
        }
        if (!reportSave(currentBookPath(), result, /*mayStay=*/true)) {
            // Staying after the tray's "exit": the icon is gone, so the
            // window must come back or nothing would reach the program.
            if (isHidden() || isMinimized()) tray::showWindow(this);
            return false;
        }
    }
    finishExit();
    return true;
}

void frmMain::endSession() {
    if (exiting_) return;
    // A number being dialled is hung up first: the line must not stay off-hook.
    if (modem_.isOpen()) {
        if (const Status hungUp = modem_.HangUp(); !hungUp.ok())
            qWarning("The modem could not be hung up: %s", hungUp.text().c_str());
    }
    removeTrayIcon();
    const SaveResult result = session_.Exit();
    if (result.failed())
        qWarning("%s", SaveFailureMessage(currentBookPath(), result).c_str());
    else if (session_.NeedsPath())
        qWarning("The session ended with entries that belong to no address book; they were not saved.");
    // The session may end from inside any window's message or dialog, whose
    // loop is still on the stack: the windows are hidden, not deleted (they
    // go with this window once every loop has returned).
    finishExit(/*deleteWindows=*/false);
    hide();
}

void frmMain::commitSession() {
    // A book still being read has nothing of the user's in it yet.
    if (exiting_ || session_.loading()) return;
    if (session_.NeedsPath()) {
        qWarning("The session is ending with entries that belong to no address book; they are not saved yet.");
        return;
    }
    if (session_.currentPath().empty()) return;
    if (const SaveResult result = session_.QuickSave(); result.failed())
        qWarning("%s", SaveFailureMessage(currentBookPath(), result).c_str());
}

void frmMain::finishExit(bool deleteWindows) {
    exiting_ = true;
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if (!*it) continue;
        if (deleteWindows) (*it)->close();
        else (*it)->hide();
    }
    children_.clear();
    if (!isMinimized()) storeWindowPosition();
    emit ended();
}

void frmMain::storeWindowPosition() {
    // In twips (1/1440 inch), as the Windows program stored them.
    const QRect frame = frameGeometry();
    const double perInchX = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const double perInchY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    auto twips = [](int pixels, double perInch) { return QString::number(qRound(pixels * 1440.0 / perInch)); };
    // The user's own: ~/.config/Kelmar/Ombrel.conf, beside the suite's other settings.
    std::unique_ptr<QSettings> store =
        services_.windowSettings.isEmpty()
            ? std::make_unique<QSettings>(QString::fromLatin1(kOrganisation), QStringLiteral("Ombrel"))
            : std::make_unique<QSettings>(services_.windowSettings, QSettings::IniFormat);
    store->beginGroup(QStringLiteral("Settings"));
    store->setValue(QStringLiteral("MainLeft"), twips(frame.x(), perInchX));
    store->setValue(QStringLiteral("MainTop"), twips(frame.y(), perInchY));
    store->setValue(QStringLiteral("MainWidth"), twips(frame.width(), perInchX));
    store->setValue(QStringLiteral("MainHeight"), twips(frame.height(), perInchY));
    store->endGroup();
    store->sync();
}
