// The floor of a start: a Qt Widgets program that shows one label. With
// --until-painted it ends once the label is painted (the first window's
// first frame); otherwise it runs as the suite's programs do.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstring>

namespace {
class Label : public QLabel {
public:
    using QLabel::QLabel;
    bool quitWhenPainted = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (quitWhenPainted) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Label label(QStringLiteral("Hello"));
    label.quitWhenPainted = argc > 1 && std::strcmp(argv[1], "--until-painted") == 0;
    label.show();
    return app.exec();
}
