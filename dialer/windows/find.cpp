#include "find.h"

#include "centre.h"
#include "frmMain.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

find::find(frmMain& main) : QWidget(&main, Qt::Window), main_(main) {
    setObjectName(QStringLiteral("find"));
    setWindowTitle(QStringLiteral("Find Entry by Last Name"));
    centreWhenShown(this);
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);

    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("Search for Name"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Label1->setBuddy(Text1);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Text1, 1, 0, 1, 2);
    grid->addWidget(cmdOK, 2, 0);
    grid->addWidget(cmdCancel, 2, 1);

    connect(Text1, &QLineEdit::textChanged, this, &find::Text1_Change);
    connect(Text1, &QLineEdit::returnPressed, this, &QWidget::close);
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    resize(300, 110);
}

void find::Text1_Change() { main_.findName(Text1->text()); }
