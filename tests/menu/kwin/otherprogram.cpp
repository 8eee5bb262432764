// Another program's window to hold the keyboard while the tests press the
// launcher's hotkeys: a hotkey must work whichever window has the focus,
// and on Xwayland an X11 program sees no key typed into a Wayland window.
#include <QApplication>
#include <QPlainTextEdit>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QPlainTextEdit editor;
    editor.setWindowTitle(QStringLiteral("Another program"));
    editor.resize(400, 200);
    editor.show();
    return app.exec();
}
