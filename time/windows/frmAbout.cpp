#include "frmAbout.h"

#include "captions.h"
#include "desktop.h"
#include "machine.h"
#include "maker.h"
#include "program.h"
#include "widgetnames.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* linkLabel(const QString& name, const QString& text) {
    auto* label = named(new QLabel(text), name);
    label->setCursor(Qt::PointingHandCursor);
    label->setMouseTracking(true);
    return label;
}

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

frmAbout::frmAbout(Desktop& desktop, const QString& currentHost, QWidget* parent)
    : QDialog(parent), desktop_(desktop) {
    setObjectName("frmAbout");
    setWindowTitle("About Time");
    setMouseTracking(true);

    auto* picture = new QLabel;
    picture->setPixmap(QIcon(":/orvane/orvane.png").pixmap(48, 48));

    lblTitle = named(new QLabel, "lblTitle");
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    lblTitle->setFont(titleFont);
    lblAvailableMem = named(new QLabel, "lblAvailableMem");
    lblSpecial = named(new QLabel, "lblSpecial");
    lblURL = linkLabel("lblURL", maker::kWeb);
    lblEmail = linkLabel("lblEmail", maker::kEmail);
    for (QLabel* label : {lblURL, lblEmail}) label->installEventFilter(this);

    auto* facts = new QGridLayout;
    facts->addWidget(new QLabel("Total Physical Memory:"), 0, 0);
    facts->addWidget(lblAvailableMem, 0, 1);
    facts->addWidget(new QLabel("current Host:"), 1, 0);
    facts->addWidget(lblSpecial, 1, 1);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    cmdOK = named(new QPushButton("OK"), "cmdOK");
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* head = new QHBoxLayout;
    head->addWidget(picture, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->addWidget(lblTitle);
    text->addLayout(facts);
    text->addWidget(lblURL);
    text->addWidget(lblEmail);
    head->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(line);
    layout->addLayout(buttons);

    Form_Load(currentHost);
    highlight(nullptr);
}

void frmAbout::Form_Load(const QString& currentHost) {
    lblTitle->setText(QString(program::kTitle) + " version " + program::version());
    lblAvailableMem->setText(QString::fromStdString(captions::memoryCaption(
        machine::totalPhysicalMemoryBytes(), QLocale().groupSeparator().toStdString())));
    lblSpecial->setText(currentHost);
}

void frmAbout::highlight(QLabel* hovered) {
    for (QLabel* label : {lblURL, lblEmail}) setTextColour(label, label == hovered ? QColor(0, 0, 255) : Qt::black);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label == lblURL || label == lblEmail) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove: highlight(label); break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                label == lblURL ? lblURL_Click() : lblEmail_Click();
                return true;
            }
            break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::mouseMoveEvent(QMouseEvent* event) {
    highlight(nullptr);
    QDialog::mouseMoveEvent(event);
}

// A failed open is ignored: the address is on the screen to copy by hand.
void frmAbout::lblURL_Click() { desktop_.open("http://" + lblURL->text()); }
void frmAbout::lblEmail_Click() { desktop_.open("mailto:" + lblEmail->text()); }
