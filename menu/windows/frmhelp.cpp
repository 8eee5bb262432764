#include "frmhelp.h"

#include "desktop.h"
#include "dialogs.h"
#include "maker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Tools that show the machine's facts, by desktop: GNOME, KDE, Xfce, MATE,
// LXDE, then desktop-neutral ones.
const QStringList kSysInfoTools = {
    QStringLiteral("gnome-system-monitor"), QStringLiteral("plasma-systemmonitor"),
    QStringLiteral("ksysguard"),            QStringLiteral("xfce4-taskmanager"),
    QStringLiteral("mate-system-monitor"),  QStringLiteral("lxtask"),
    QStringLiteral("hardinfo"),             QStringLiteral("hardinfo2"),
};

// The splash's height of 3885 twips, at 15 twips a pixel.
constexpr int kSplashHeight = 259;

QLabel* named(QLabel* label, const char* name) {
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel* linkLabel(const char* name, const char* text) {
    QLabel* label = named(new QLabel(QString::fromLatin1(text)), name);
    label->setCursor(Qt::PointingHandCursor);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 192));
    label->setPalette(palette);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

}  // namespace

void StartSysInfo(Desktop& desktop, Dialogs& dialogs, QWidget* parent) {
    const QString tool = desktop.findProgram(kSysInfoTools);
    if (!tool.isEmpty() && desktop.startProgram(tool, {})) return;
    dialogs.message(parent, QStringLiteral("Vantrel"), QString::fromLatin1(kSysInfoUnavailableText));
}

frmhelp::frmhelp(Role role, Desktop& desktop, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), role_(role), desktop_(desktop), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmhelp"));
    setWindowTitle(role == Role::About ? QStringLiteral("About Vantrel") : QStringLiteral("Starting Vantrel"));
    setStyleSheet(QStringLiteral("frmhelp { background: white; }"));

    Picture1 = named(new QLabel, "Picture1");
    Picture1->setPixmap(QPixmap(QStringLiteral(":/frmhelp.jpg")));
    Picture1->setFrameShape(QFrame::Box);

    Label1 = named(new QLabel(QStringLiteral("Vantrel Ver 1.0\n") + QString::fromLatin1(maker::kName)), "Label1");
    QFont title(QStringLiteral("Arial"));
    title.setPointSize(16);
    title.setBold(true);
    Label1->setFont(title);

    Label3 = named(new QLabel(QString::fromLatin1(kSplashText)), "Label3");
    Label7 = named(new QLabel(QStringLiteral("Homepage:")), "Label7");
    Label5 = linkLabel("Label5", maker::kWeb);
    Label9 = named(new QLabel(QStringLiteral("Email:")), "Label9");
    Label6 = linkLabel("Label6", maker::kEmail);
    for (QLabel* l : {Label5, Label6}) l->installEventFilter(this);

    Command1 = new QPushButton(QStringLiteral("Ok"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &frmhelp::Command1_Click);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info"));
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmhelp::cmdSysInfo_Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kSplashInterval);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frmhelp::Timer1_Timer);

    auto* addresses = new QGridLayout;
    addresses->addWidget(Label7, 0, 0);
    addresses->addWidget(Label5, 0, 1);
    addresses->addWidget(Label9, 1, 0);
    addresses->addWidget(Label6, 1, 1);
    addresses->setColumnStretch(1, 1);

    auto* text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addStretch(1);
    // The addresses take the splash text's place in the about role.
    if (role == Role::Splash) text->addWidget(Label3);
    text->addLayout(addresses);
    if (role == Role::Splash) text->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSysInfo);
    buttons->addWidget(Command1);
    text->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Picture1, 0, Qt::AlignTop);
    layout->addLayout(text, 1);

    if (role == Role::About) {
        Label3->hide();
        Timer1->stop();
        setModal(true);
    } else {
        Command1->hide();
        cmdSysInfo->hide();
        setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
        setFixedHeight(kSplashHeight);
        Timer1->start();
    }
}

void frmhelp::Command1_Click() { accept(); }

void frmhelp::cmdSysInfo_Click() { StartSysInfo(desktop_, dialogs_, this); }

void frmhelp::Label5_Click() { desktop_.open(QStringLiteral("http://") + Label5->text()); }

void frmhelp::Label6_Click() { desktop_.open(QStringLiteral("mailto:") + Label6->text()); }

void frmhelp::Timer1_Timer() {
    Timer1->stop();
    close();
    emit splashEnded();
}

bool frmhelp::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Label5 || watched == Label6) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        watched == Label5 ? Label5_Click() : Label6_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
