#include "frmLogin.h"

#include "bookpassword.h"
#include "busycursor.h"
#include "buttonrow.h"
#include "caption.h"
#include "centre.h"
#include "dialogframe.h"
#include "dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmLogin::frmLogin(const SettingsFile& settings, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), settings_(settings), dialogs_(dialogs), stored_(settings.ReadPassword()) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    centreWhenShown(this);

    auto* column = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("                  Letters are case sensitive "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    column->addWidget(Label1);
    auto* row = new QHBoxLayout;
    lblLabels = new QLabel(QStringLiteral("&Password:"), this);
    lblLabels->setObjectName(QStringLiteral("lblLabels"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    captionFor(lblLabels, txtPassword);
    row->addWidget(lblLabels);
    row->addWidget(txtPassword, 1);
    column->addLayout(row);

    cmdOK = namedButton(QStringLiteral("OK"), QStringLiteral("cmdOK"), this);
    cmdOK->setDefault(true);
    cmdCancel = namedButton(QStringLiteral("Cancel"), QStringLiteral("cmdCancel"), this);
    column->addLayout(buttonRow({cmdOK, cmdCancel}));

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    useDialogFrame(this);
    setFixedSize(300, sizeHint().height());
}

void frmLogin::cmdOK_Click() {
    password::Login login;
    {
        BusyCursor busy;
        login = password::CheckLogin(stored_, txtPassword->text().toStdString());
    }
    if (login == password::Login::Wrong) {
        dialogs_.message(this, QStringLiteral("Login"), QStringLiteral("Invalid Password, try again!"));
        txtPassword->setFocus();
        txtPassword->selectAll();
        return;
    }
    if (login == password::Login::RightButClear) {
        // The Windows program kept the password in the clear: keep its hash.
        BusyCursor busy;
        if (const std::optional<std::string> hash = password::Hash(txtPassword->text().toStdString()))
            settings_.WritePassword(*hash);
    }
    accept();
}
