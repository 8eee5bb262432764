#include "frmSplash.h"

#include "centre.h"
#include "dialogframe.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <memory>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* logo(QWidget* parent, int size) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("imgLogo"));
    label->setPixmap(QIcon(QStringLiteral(":/dialer/ombrel.png")).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

}  // namespace

ShadowTitle::ShadowTitle(const QString& text, int pointSize, QWidget* parent)
    : QWidget(parent), text_(text), font_(QStringLiteral("Arial"), pointSize, QFont::Bold) {
    setAccessibleName(text);
}

QSize ShadowTitle::sizeHint() const {
    const QFontMetrics metrics(font_);
    return {metrics.horizontalAdvance(text_) + 8, metrics.height() + 6};
}

void ShadowTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font_);
    const QFontMetrics metrics(font_);
    const int baseline = metrics.ascent() + 1;
    painter.setPen(QColor(128, 128, 128));
    painter.drawText(5, baseline + 4, text_);
    painter.setPen(QColor(0, 0, 128));
    painter.drawText(1, baseline, text_);
}

// A plain frameless window, not a splash-type one: window managers give a
// splash no focus, and this one has a button that answers Return and Alt+O.
frmSplash::frmSplash() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    // No caption is shown; the name is for task lists and tests.
    setWindowTitle(QStringLiteral("Starting Ombrel"));
    setAutoFillBackground(true);
    centreWhenShown(this);

    auto* frame = new QGridLayout(this);
    frame->setContentsMargins(24, 20, 24, 16);
    imgLogo = logo(this, 96);
    lblProductName = new ShadowTitle(QStringLiteral("Ombrel"), 40, this);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    lblPlatform = new QLabel(QStringLiteral("For Windows 98/95/NT/2000    "), this);
    lblPlatform->setObjectName(QStringLiteral("lblPlatform"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter or the space bar presses it.
    cmdOK->setAutoDefault(true);
    cmdOK->setFocus();
    frame->addWidget(imgLogo, 0, 0, 2, 1, Qt::AlignTop);
    frame->addWidget(lblProductName, 0, 1);
    frame->addWidget(lblPlatform, 1, 1, Qt::AlignRight | Qt::AlignTop);
    frame->addWidget(cmdOK, 2, 1, Qt::AlignRight);
    frame->setColumnStretch(1, 1);

    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);
    setMinimumSize(420, 200);
}

void frmSplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    activateWindow();
    raise();
}

void frmSplash::closeEvent(QCloseEvent* event) {
    // However the splash goes (Alt+F4 too), the main window must come.
    event->accept();
    emit finished();
}

void showBehindSplash(frmSplash& splash, const std::function<QWidget&()>& build, const std::function<void()>& load,
                      const std::function<bool()>& ended) {
    struct Progress {
        QWidget* window = nullptr;   // once built
        bool loaded = false, splashClosed = false;
    };
    auto progress = std::make_shared<Progress>();
    // Connected before the splash can be pressed: a press as it appears, or
    // while the window is built or a message of the load runs its own loop,
    // is never lost.
    QObject::connect(&splash, &frmSplash::finished, &splash, [progress, ended] {
        progress->splashClosed = true;
        if (progress->loaded && !ended()) progress->window->show();
    });
    splash.show();
    QCoreApplication::processEvents();  // drawn before the window is built and the book loads
    progress->window = &build();
    load();
    progress->loaded = true;
    // Nothing here touches the splash again: it may have closed during the load.
    if (progress->splashClosed && !ended()) progress->window->show();
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QString());
    centreWhenShown(this);

    auto* grid = new QGridLayout(this);
    imgLogo = logo(this, 64);
    lblTitle = new ShadowTitle(QStringLiteral("Ombrel"), 22, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblVersion = new QLabel(QStringLiteral("Version 1.0"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    grid->addWidget(imgLogo, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(lblTitle, 0, 1);
    grid->addWidget(lblVersion, 1, 1, Qt::AlignTop);
    grid->addWidget(cmdOK, 2, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // No caption: no title bar, where a window manager would show the
    // program's name instead.
    useCaptionlessFrame(this);
    setFixedSize(std::max(300, sizeHint().width()), sizeHint().height());
}
