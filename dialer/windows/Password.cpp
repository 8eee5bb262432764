#include "Password.h"

#include "buttonrow.h"
#include "busycursor.h"
#include "caption.h"
#include "dialogs.h"
#include "frmMain.h"
#include "bookpassword.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

Password::Password(frmMain& main) : QWidget(&main, Qt::Window), main_(main) {
    setObjectName(QStringLiteral("Password"));
    setWindowTitle(QStringLiteral("                 Password"));
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);

    auto* column = new QVBoxLayout(this);
    Frame1 = new QGroupBox(QStringLiteral("Password Setup"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(Frame1);
    Check1 = new QCheckBox(QStringLiteral("Enable Password feature"), Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    Label1 = new QLabel(QStringLiteral("Please enter 4 digits numbers or letters"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Type Password"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("Retype to confirm"), Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text2 = new QLineEdit(Frame1);
    Text2->setObjectName(QStringLiteral("Text2"));
    // A password being set is not shown to whoever looks at the screen.
    for (QLineEdit* box : {Text1, Text2}) box->setEchoMode(QLineEdit::Password);
    captionFor(Label2, Text1);
    captionFor(Label3, Text2);
    grid->addWidget(Check1, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Text1, 2, 1);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(Text2, 3, 1);
    column->addWidget(Frame1);

    cmdOk = namedButton(QStringLiteral("&Ok"), QStringLiteral("cmdOk"), this);
    cmdOk->setDefault(true);
    cmdCancel = namedButton(QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"), this);
    column->addLayout(buttonRow({cmdOk, cmdCancel}));

    int enabled = 0;
    main_.settings().ReadNumber(setting::PasswordEnabled, enabled);
    Check1->setChecked(enabled == 1);
    Check1_Click();

    connect(Check1, &QCheckBox::toggled, this, &Password::Check1_Click);
    connect(cmdOk, &QPushButton::clicked, this, &Password::cmdOk_Click);
    // Enter in a box presses "&Ok", as in a dialog.
    for (QLineEdit* box : {Text1, Text2}) connect(box, &QLineEdit::returnPressed, cmdOk, &QPushButton::click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    resize(340, sizeHint().height());
}

void Password::Check1_Click() {
    const bool on = Check1->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, Label3, Text1, Text2}) w->setVisible(on);
}

void Password::cmdOk_Click() {
    if (Text2->text() != Text1->text()) {
        main_.dialogs().message(this, main_.windowTitle(), QStringLiteral(" Passwords don't match"));
        return;
    }
    std::optional<std::string> hash;
    {
        BusyCursor busy;
        hash = password::Hash(Text1->text().toStdString());
    }
    if (!hash) {
        main_.dialogs().message(this, main_.windowTitle(),
                                QStringLiteral("The password could not be stored: the machine is short of memory."),
                                Dialogs::Icon::Warning);
        return;
    }
    const SettingsFile& settings = main_.settings();
    const bool written = settings.WriteSetting({"Password info", "Message1"}, Check1->isChecked() ? "1" : "0") &&
                         settings.WritePassword(*hash);
    if (!written) {
        main_.dialogs().message(
            this, main_.windowTitle(),
            QStringLiteral("The password could not be stored in %1.").arg(QString::fromStdString(settings.path())),
            Dialogs::Icon::Warning);
        return;
    }
    close();
}
