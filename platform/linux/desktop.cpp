// GIO first: its headers use the word Qt defines as a keyword.
#include <gio/gio.h>
#undef signals

#include "desktop.h"
#include "desktopentry.h"
#include "latelibrary.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QFile>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QUrl>

namespace {

// Collects a started program's exit status once it ends, so it leaves no
// zombie behind: through a pidfd the event loop watches, or, where the
// kernel has none, a thread that waits. The notifier is switched off before
// its descriptor is closed, or the event loop would poll a closed one.
void reapWhenDone(pid_t pid) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0 || !QCoreApplication::instance()) {
        if (fd >= 0) ::close(fd);
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
        return;
    }
    auto* ended = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(ended, &QSocketNotifier::activated, ended, [ended, pid, fd] {
        ended->setEnabled(false);
        ::waitpid(pid, nullptr, WNOHANG);
        // The descriptor goes with the notifier, once the loop has let go of it.
        QObject::connect(ended, &QObject::destroyed, [fd] { ::close(fd); });
        ended->deleteLater();
    });
}

// The folders of PATH, in order, as a shell searches them, less the ones
// that would stand for the working folder: an empty entry (which a shell
// takes as ".") and a relative one name whatever folder the program happens
// to run in, so a file placed there could pass for a tool. Without PATH,
// the C library's default search path.
QStringList pathFolders() {
    QByteArray path = qgetenv("PATH");
    if (path.isNull()) {
        const std::size_t length = ::confstr(_CS_PATH, nullptr, 0);
        if (length > 0) {
            path.resize(static_cast<qsizetype>(length));
            ::confstr(_CS_PATH, path.data(), length);
            path.chop(1);  // the terminating NUL
        }
    }
    QStringList folders;
    for (const QByteArray& entry : path.split(':'))
        if (entry.startsWith('/')) folders << QFile::decodeName(entry);
    return folders;
}

// PATH as the programs this one starts get it: only the folders
// pathFolders() searches, so that no program started from here (gio, which
// looks up a desktop entry's Exec= itself, a tel: handler, a script) takes
// a tool from its working folder either. Null when PATH is not set.
QByteArray childPath() {
    if (!qEnvironmentVariableIsSet("PATH")) return {};
    QByteArray path("");
    for (const QString& folder : pathFolders()) {
        if (!path.isEmpty()) path += ':';
        path += QFile::encodeName(folder);
    }
    return path;
}

// The file a bare program name stands for: the first executable regular
// file of that name in the folders of PATH; empty when there is none or
// `name` is not a bare name.
QString onPath(const QString& name) {
    if (name.isEmpty() || name.contains(u'/') || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (const QString& folder : pathFolders()) {
        const QString candidate = folder + u'/' + name;
        const QByteArray encoded = QFile::encodeName(candidate);
        struct stat file {};
        if (::stat(encoded.constData(), &file) == 0 && S_ISREG(file.st_mode) && ::access(encoded.constData(), X_OK) == 0)
            return candidate;
    }
    return {};
}

}  // namespace

void keepPathFromWorkingFolder() {
    const QByteArray searched = childPath();
    if (!searched.isNull() && searched != qgetenv("PATH")) qputenv("PATH", searched);
}

bool LinuxDesktop::startProgram(const QString& program, const QStringList& arguments,
                                const QString& workingFolder) {
    // A bare name is found on PATH, as a shell finds it; a path must be
    // absolute, since a relative one would be taken from the working folder.
    const QString file = program.contains(u'/') ? program : onPath(program);
    if (file.isEmpty() || !file.startsWith(u'/')) return false;
    // posix_spawn, not fork: a fork copies the whole program's page tables,
    // milliseconds a hotkey would wait for its program. The program gets a
    // session of its own (as a detached start gives it), the default signal
    // dispositions and an empty signal mask, whatever this thread has.
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments) words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray folder = QFile::encodeName(workingFolder);
    if (!folder.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    std::vector<QByteArray> variables;
    const QByteArray searched = childPath();
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "PATH=", 5) == 0) variables.push_back("PATH=" + searched);
        else variables.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (QByteArray& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const QByteArray path = QFile::encodeName(file);
    const int failed = posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return false;
    reapWhenDone(pid);
    return true;
}

bool LinuxDesktop::open(const QString& target, const QString& workingFolder) {
    if (target.isEmpty()) return false;
    // An address with a scheme (mailto:, http:, ...) is never looked up as a
    // local file, so no file in the working folder can stand in for it.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(target).hasMatch() && !target.startsWith(QLatin1String("file:"))) {
        QUrl url(target);
        return url.isValid() && QDesktopServices::openUrl(url);
    }
    const QString local = target.startsWith(QLatin1String("file://")) ? QUrl(target).toLocalFile() : target;
    // A bare name is a program on PATH, as a shell would take it; an
    // executable file of that name in the working folder is not run.
    const bool bare = !local.contains(u'/');
    if (bare) {
        if (const QString program = onPath(local); !program.isEmpty()) return startProgram(program, {}, workingFolder);
    }
    QFileInfo info(local);
    if (info.isFile() && info.isExecutable() && !info.fileName().endsWith(QLatin1String(".desktop")))
        return !bare && startProgram(info.absoluteFilePath(), {}, workingFolder);
    if (info.isFile() && info.fileName().endsWith(QLatin1String(".desktop"))) {
        // Desktop entries name their program by an absolute path or by a
        // name on PATH; one with a relative path would run a file of the
        // working folder (gio would take it so), and is refused.
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) return false;
        QStringList words = QProcess::splitCommand(QString::fromStdString(desktopEntryExec(file.readAll().toStdString())));
        words.erase(std::remove_if(words.begin(), words.end(),
                                   [](const QString& w) { return w.startsWith('%'); }),
                    words.end());
        if (words.isEmpty() || (words.front().contains(u'/') && !words.front().startsWith(u'/'))) return false;
        // Launch the entry as the desktop would: gio knows field codes and
        // Terminal=; without it, Exec= is split into words and started directly.
        const QString gio = onPath(QStringLiteral("gio"));
        if (!gio.isEmpty())
            return startProgram(gio, {QStringLiteral("launch"), info.absoluteFilePath()}, workingFolder);
        const QString program = words.takeFirst();
        return startProgram(program, words, workingFolder);
    }
    QUrl url = info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl::fromUserInput(target);
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}

QString LinuxDesktop::findProgram(const QStringList& candidates) const {
    for (const QString& candidate : candidates)
        if (!onPath(candidate).isEmpty()) return candidate;
    return {};
}

namespace {

// libgio, opened when an address is first handed to the desktop; all of its
// calls used here, or none.
struct Gio {
    decltype(&g_uri_parse_scheme) uriParseScheme = nullptr;
    decltype(&g_app_info_get_default_for_uri_scheme) defaultForUriScheme = nullptr;
    decltype(&g_app_launch_context_new) launchContextNew = nullptr;
    decltype(&g_app_launch_context_setenv) launchContextSetenv = nullptr;
    decltype(&g_app_info_launch_uris) launchUris = nullptr;
    decltype(&g_app_info_get_name) appName = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    decltype(&g_free) free = nullptr;
    std::string missing;   // why the calls are not there; empty when they are
};

const Gio& gio() {
    static const Gio calls = [] {
        static LateLibrary library("libgio-2.0.so.0");
        Gio g;
        library.bind(g.uriParseScheme, "g_uri_parse_scheme");
        library.bind(g.defaultForUriScheme, "g_app_info_get_default_for_uri_scheme");
        library.bind(g.launchContextNew, "g_app_launch_context_new");
        library.bind(g.launchContextSetenv, "g_app_launch_context_setenv");
        library.bind(g.launchUris, "g_app_info_launch_uris");
        library.bind(g.appName, "g_app_info_get_name");
        library.bind(g.objectUnref, "g_object_unref");   // from gio's libgobject
        library.bind(g.errorFree, "g_error_free");     // from gio's libglib
        library.bind(g.free, "g_free");
        if (library.missedAny()) {
            g = Gio{};
            g.missing = library.why();
        }
        return g;
    }();
    return calls;
}

}  // namespace

Desktop::Handed LinuxDesktop::openWithSchemeHandler(const QString& uri) {
    const Gio& g = gio();
    if (!g.missing.empty()) {
        qWarning("The desktop's handler of %s cannot be asked: %s", qUtf8Printable(uri.section(u':', 0, 0)),
                 g.missing.c_str());
        return Handed::Failed;
    }
    const QByteArray address = uri.toUtf8();
    char* scheme = g.uriParseScheme(address.constData());
    if (!scheme) return Handed::Failed;
    // The default for x-scheme-handler/<scheme>, or else the first
    // application that says it takes it, as the desktop's own "open" does.
    GAppInfo* app = g.defaultForUriScheme(scheme);
    g.free(scheme);
    if (!app) return Handed::NoHandler;
    GList uris{};
    uris.data = const_cast<char*>(address.constData());
    // The handler's Exec= is looked up on the PATH it is given here.
    GAppLaunchContext* context = g.launchContextNew();
    if (const QByteArray searched = childPath(); !searched.isNull())
        g.launchContextSetenv(context, "PATH", searched.constData());
    GError* error = nullptr;
    const gboolean launched = g.launchUris(app, &uris, context, &error);
    g.objectUnref(context);
    if (error) {
        qWarning("Could not start %s: %s", g.appName(app), error->message);
        g.errorFree(error);
    }
    g.objectUnref(app);
    return launched ? Handed::Opened : Handed::Failed;
}
