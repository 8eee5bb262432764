#include "frmClipboard.h"

#include "buttonrow.h"
#include "clipboardtext.h"
#include "dialogs.h"
#include "frmMain.h"

#include <QGroupBox>
#include <QPushButton>
#include <QShortcut>
#include <QRadioButton>
#include <QVBoxLayout>

frmClipboard::frmClipboard(frmMain& main) : QWidget(&main, Qt::Window), main_(main) {
    setObjectName(QStringLiteral("frmClipboard"));
    setWindowTitle(QStringLiteral("Clipboard options"));
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);

    auto* column = new QVBoxLayout(this);
    Frame1 = new QGroupBox(QStringLiteral("Clipboard Options"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* options = new QVBoxLayout(Frame1);
    Option1 = new QRadioButton(QStringLiteral("Copy Mailing address of selected entry to clipboard."), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("Copy all of selected entry to clipboard."), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    options->addWidget(Option1);
    options->addWidget(Option2);
    column->addWidget(Frame1);

    cmdOkay = namedButton(QStringLiteral("&Okay"), QStringLiteral("cmdOkay"), this);
    cmdCancel = namedButton(QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"), this);
    column->addLayout(buttonRow({cmdOkay, cmdCancel}));

    connect(cmdOkay, &QPushButton::clicked, this, &frmClipboard::cmdOkay_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
}

void frmClipboard::cmdOkay_Click() {
    std::string text;
    if (Option1->isChecked()) {
        text = MailingAddressText(main_.shownEntry());
    } else if (Option2->isChecked()) {
        const std::array<QString, 3> shown = main_.captions();
        text = AllOfEntryText(main_.shownEntry(),
                              {shown[0].toStdString(), shown[1].toStdString(), shown[2].toStdString()});
    } else {
        return;
    }
    main_.dialogs().setClipboardText(QString::fromStdString(text));
    close();
}
