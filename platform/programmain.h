// How each program of the suite starts and ends, so the three main()s read
// alike:
//
//   Program app(argc, argv, {"Ombrel", "ombrel", ":/dialer/ombrel.png"});
//   if (app.anotherCopyRuns("dialer")) return 0;   // where one copy per user
//   ... the real services, the main window ...
//   app.endWith(window);      // window's ended() quits; the session end runs window.endSession()
//   window.Form_Load();
//   return app.run(window);   // shows the window unless it ended during the load
//
// Every program is published under the organisation "Kelmar" (settings in
// ~/.config/Kelmar/) with the version the build gives (suiteVersion()). A
// program may live on in the tray with no window open, so closing the last
// window does not end it: its main window says when it has ended.
#pragma once

#include "instance.h"
#include "session.h"

#include <QApplication>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

inline constexpr char kOrganisation[] = "Kelmar";

// major.minor.revision of this build (suite::fullVersion() of version.h).
QString suiteVersion();

struct ProgramIdentity {
    QString name;         // application name
    QString desktopFile;  // the desktop entry's name, without ".desktop"
    QString icon;         // window icon (a resource path); empty: none
};

class Program {
public:
    Program(int& argc, char** argv, const ProgramIdentity& identity);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // True when another copy runs for this user under `lockName`; otherwise
    // this copy holds the lock until the program ends.
    bool anotherCopyRuns(const QString& lockName);

    // The program ends once `window` emits ended(), and a session that ends
    // (SIGTERM, SIGINT, SIGHUP, the session manager) runs window.endSession().
    // A logout's commit runs window.commitSession() where the window has
    // one (data it keeps unsaved until its exit); it ends nothing.
    // An end that comes while a message is open (at start-up, before the
    // main event loop runs) closes that message's loop too. Before endWith()
    // the session's end just ends every loop (hasEnded() then says so).
    template <class Window>
    void endWith(Window& window) {
        QObject::connect(&window, &Window::ended, &app_, [this] { finish(); }, Qt::QueuedConnection);
        onSessionEnd([&window] { window.endSession(); });
        if constexpr (requires { window.commitSession(); }) onSessionSave([&window] { window.commitSession(); });
    }

    // Whether the main window has ended, e.g. the session ended while a
    // start-up message was open.
    bool hasEnded();

    // Shows `window` and runs the event loop until the window has ended;
    // ends at once when it has ended already.
    template <class Window>
    int run(Window& window) {
        if (hasEnded()) return 0;
        window.show();
        return QApplication::exec();
    }
    // The same for a main window that shows itself (or hides in the tray) as it loads.
    int run();

private:
    void finish();

    // Without a display Qt aborts with a long hint; this ends the program
    // first, with status 1 and one line saying what it needs.
    struct SessionCheck {
        SessionCheck(int argc, char** argv);
    };

    SessionCheck session_;
    QApplication app_;
    std::unique_ptr<SingleInstance> instance_;
    bool ended_ = false;
};
