#include "ports.h"

#include "buttonrow.h"
#include "centre.h"
#include "dialogframe.h"
#include "frmMain.h"
#include "modem.h"
#include "telroute.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

ports::ports(frmMain& main) : QWidget(&main, Qt::Window), main_(main), chosen_(main.modem().portNumber()) {
    setObjectName(QStringLiteral("ports"));
    setWindowTitle(QStringLiteral("Communications Setup"));
    centreWhenShown(this);
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);

    auto* column = new QVBoxLayout(this);
    fraRoute = new QGroupBox(QStringLiteral("Dial through"), this);
    fraRoute->setObjectName(QStringLiteral("fraRoute"));
    auto* routes = new QVBoxLayout(fraRoute);
    optModem = new QRadioButton(QStringLiteral("Mo&dem"), fraRoute);
    optModem->setObjectName(QStringLiteral("optModem"));
    optPhone = new QRadioButton(QStringLiteral("&Phone application"), fraRoute);
    optPhone->setObjectName(QStringLiteral("optPhone"));
    optPhone->setToolTip(QStringLiteral("Hand the number to the desktop's phone program as a tel: address"));
    routes->addWidget(optModem);
    routes->addWidget(optPhone);
    column->addWidget(fraRoute);
    Frame1 = new QGroupBox(QStringLiteral("Comm Port Setup"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* options = new QVBoxLayout(Frame1);
    for (int i = 0; i < 4; ++i) {
        optCom[i] = new QRadioButton(QStringLiteral("Com %1").arg(i + 1), Frame1);
        optCom[i]->setObjectName(QStringLiteral("optCom%1").arg(i + 1));
        options->addWidget(optCom[i]);
        connect(optCom[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) chosen_ = i + 1;
        });
    }
    Check1 = new QCheckBox(QStringLiteral("Check here to activate Modem"), Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    options->addWidget(Check1);
    column->addWidget(Frame1);

    cmdOkay = namedButton(QStringLiteral("&Okay"), QStringLiteral("cmdOkay"), this);
    cmdOkay->setDefault(true);
    cmdCancel = namedButton(QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"), this);
    column->addLayout(buttonRow({cmdOkay, cmdCancel}));
    // A dialog's frame and a size of its own, like the dialer's other dialogs.
    column->setSizeConstraint(QLayout::SetFixedSize);
    useDialogFrame(this);

    // A port the dialog has no option for (above 4) shows no option ticked.
    const int port = main_.modem().portNumber();
    if (port >= 1 && port <= 4) optCom[port - 1]->setChecked(true);
    Check1->setChecked(main_.settings().ReadSetting(setting::ModemActive, "0") == "1");
    (main_.phoneRoute() ? optPhone : optModem)->setChecked(true);

    connect(cmdOkay, &QPushButton::clicked, this, &ports::cmdOkay_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
}

void ports::cmdOkay_Click() {
    // Closes the line first when the port changes.
    main_.modem().setPortNumber(chosen_);
    const bool active = Check1->isChecked();
    main_.setModemActive(active);
    const SettingsFile& settings = main_.settings();
    settings.WriteSetting(setting::Port, std::to_string(chosen_));
    settings.WriteSetting(setting::ModemActive, active ? "1" : "0");
    settings.WriteSetting(setting::CommportUnused, "");
    main_.setPhoneRoute(optPhone->isChecked());
    tel::WriteRoute(settings, optPhone->isChecked() ? tel::Route::PhoneApplication : tel::Route::Modem);
    close();
}

void ports::closeEvent(QCloseEvent* event) {
    main_.setDialAllowed(Check1->isChecked() || main_.phoneRoute());
    event->accept();
}
