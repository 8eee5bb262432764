#include "Captions.h"

#include "buttonrow.h"
#include "caption.h"
#include "centre.h"
#include "frmMain.h"
#include "textboxes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

Captions::Captions(frmMain& main) : QWidget(&main, Qt::Window), main_(main) {
    setObjectName(QStringLiteral("Captions"));
    setWindowTitle(QStringLiteral("Captions"));
    centreWhenShown(this);
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);

    auto* column = new QVBoxLayout(this);
    Frame1 = new QGroupBox(QStringLiteral("Add Captions"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(Frame1);
    for (int i = 0; i < 3; ++i) {
        Text1[i] = new QLineEdit(Frame1);
        Text1[i]->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        // A caption goes into ADDRESS.INI, which holds Windows-1252.
        Text1[i]->setValidator(new Cp1252Validator(Text1[i]));
        Label[i] = new QLabel(QStringLiteral("Caption %1").arg(i + 1), Frame1);
        Label[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        captionFor(Label[i], Text1[i]);
        grid->addWidget(Label[i], i, 0);
        grid->addWidget(Text1[i], i, 1);
    }
    column->addWidget(Frame1);

    cmdOk = namedButton(QStringLiteral("Ok"), QStringLiteral("cmdOk"), this);
    cmdOk->setDefault(true);
    cmdCancel = namedButton(QStringLiteral("Cancel"), QStringLiteral("cmdCancel"), this);
    column->addLayout(buttonRow({cmdOk, cmdCancel}));

    connect(cmdOk, &QPushButton::clicked, this, &Captions::cmdOk_Click);
    // Enter in a box presses "Ok", as in a dialog.
    for (QLineEdit* box : Text1) connect(box, &QLineEdit::returnPressed, cmdOk, &QPushButton::click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    resize(320, sizeHint().height());
}

void Captions::cmdOk_Click() {
    const std::array<QString, 3> captions{Text1[0]->text(), Text1[1]->text(), Text1[2]->text()};
    main_.setCaptions(captions);
    const SettingKey keys[3] = {setting::Caption1, setting::Caption2, setting::Caption3};
    for (int i = 0; i < 3; ++i) main_.settings().WriteSetting(keys[i], captions[i].toStdString());
    close();
}
