#include "frmSettings.h"

#include "autostart.h"
#include "caption.h"
#include "dialogs.h"
#include "frmMain.h"
#include "hostlists.h"
#include "modRegistry.h"
#include "program.h"
#include "timeproto.h"
#include "timezone.h"
#include "validation.h"
#include "widgetnames.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char kExplanation[] =
    "As the load on the hosts supporting NTP "
    "primary (stratum 1) time service is heavy "
    "and always increasing, clients should avoid "
    "using the primary servers whenever possible. "
    "In most cases the accuracy of the NTP secondary "
    "(stratum 2) servers is only slightly degraded "
    "relative to the primary servers and, as a group, "
    "the secondary servers may be just as reliable.";

}  // namespace

frmSettings::frmSettings(frmMain& main)
    : QDialog(&main), hostTest(main.services.timeZone, main.services.clock), main_(main) {
    setObjectName("frmSettings");
    setWindowTitle("Time Settings");
    buildControls();
    Form_Load();
}

void frmSettings::buildControls() {
    const char* optionCaptions[] = {"Primary", "Secondary"};
    auto* optionGroup = new QButtonGroup(this);
    for (int k = 0; k < 2; ++k) {
        Option1[k] = named(new QRadioButton(optionCaptions[k]), QString("Option1_%1").arg(k));
        optionGroup->addButton(Option1[k], k);
        cboServers[k] = named(new QComboBox, QString("cboServers_%1").arg(k));
        cboServers[k]->setEditable(true);
        cboServers[k]->setInsertPolicy(QComboBox::NoInsert);
        cboServers[k]->setMinimumContentsLength(34);
    }
    for (std::string_view entry : hostlists::primary()) cboServers[0]->addItem(QString::fromUtf8(entry.data(), entry.size()));
    for (std::string_view entry : hostlists::secondary()) cboServers[1]->addItem(QString::fromUtf8(entry.data(), entry.size()));
    cmdExplain = named(new QPushButton("E&xplanation"), "cmdExplain");
    cboProtocol = named(new QComboBox, "cboProtocol");
    for (modGeneral::Protocol p : modGeneral::kProtocols) {
        const std::string_view title = modGeneral::protocolTitle(p);
        const std::string_view name = modGeneral::protocolName(p);
        cboProtocol->addItem(QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size())),
                             QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }

    ProgressBar1 = named(new QProgressBar, "ProgressBar1");
    ProgressBar1->setRange(0, HostTest::kProgressMaximum);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    cmdTest = named(new QPushButton("&Test"), "cmdTest");

    txtInterval = named(new QLineEdit("3"), "txtInterval");
    txtInterval->setMaximumWidth(60);
    lblMinute = named(new QLabel("minute(s)."), "lblMinute");

    chkAutoStart = named(new QCheckBox("AutoStart with Windows"), "chkAutoStart");
    chkAutoMinimize = named(new QCheckBox("AutoMinimize"), "chkAutoMinimize");
    chkServerMode = named(new QCheckBox("Serve As:"), "chkServerMode");
    lblComputerName = named(new QLabel, "lblComputerName");
    lblTimeZone = named(new QLabel, "lblTimeZone");

    cmdOK = named(new QPushButton("O&k"), "cmdOK");
    cmdOK->setDefault(true);
    cmdApply = named(new QPushButton("App&ly"), "cmdApply");
    cmdClose = named(new QPushButton("&Close"), "cmdClose");
    for (QPushButton* button : {cmdExplain, cmdTest, cmdApply, cmdClose}) button->setAutoDefault(false);

    auto* server = new QGroupBox("Server:");
    auto* serverGrid = new QGridLayout(server);
    serverGrid->addWidget(Option1[0], 0, 0);
    serverGrid->addWidget(Option1[1], 1, 0);
    const char* listCaptions[] = {"Primary Servers:", "Secondary Servers:"};
    for (int k = 0; k < 2; ++k) {
        auto* caption = new QLabel(listCaptions[k]);
        captionFor(caption, cboServers[k]);
        serverGrid->addWidget(caption, k, 1);
        serverGrid->addWidget(cboServers[k], k, 2);
    }
    // It explains primary and secondary servers, so it stands by their lists.
    serverGrid->addWidget(cmdExplain, 0, 3, 2, 1, Qt::AlignVCenter);
    auto* protocolCaption = new QLabel("P&rotocol:");
    protocolCaption->setBuddy(cboProtocol);
    captionFor(protocolCaption, cboProtocol);
    serverGrid->addWidget(protocolCaption, 2, 1);
    auto* protocolRow = new QHBoxLayout;
    protocolRow->addWidget(cboProtocol);
    protocolRow->addStretch();
    serverGrid->addLayout(protocolRow, 2, 2);
    serverGrid->setColumnStretch(2, 1);

    // The bar has no caption of its own; it shows how far the test has come.
    ProgressBar1->setAccessibleName("Test progress");
    auto* test = new QGroupBox("Test:");
    auto* testRow = new QHBoxLayout(test);
    testRow->addWidget(ProgressBar1, 1);
    testRow->addWidget(cmdTest);

    auto* interval = new QGroupBox("Interval:");
    auto* intervalRow = new QHBoxLayout(interval);
    auto* every = new QLabel("Synchronize every");
    captionFor(every, txtInterval);
    intervalRow->addWidget(every);
    intervalRow->addWidget(txtInterval);
    intervalRow->addWidget(lblMinute);
    intervalRow->addStretch();

    auto* startup = new QGroupBox("Startup:");
    auto* startupColumn = new QVBoxLayout(startup);
    startupColumn->addWidget(chkAutoStart);
    startupColumn->addWidget(chkAutoMinimize);

    auto* serverMode = new QGroupBox("Server Mode:");
    auto* serverModeRow = new QHBoxLayout(serverMode);
    serverModeRow->addWidget(chkServerMode);
    serverModeRow->addWidget(lblComputerName, 1);

    auto* zone = new QGroupBox("Time Zone:");
    auto* zoneRow = new QHBoxLayout(zone);
    zoneRow->addWidget(lblTimeZone);

    auto* middle = new QGridLayout;
    middle->addWidget(interval, 0, 0);
    middle->addWidget(startup, 0, 1);
    middle->addWidget(serverMode, 1, 0);
    middle->addWidget(zone, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {cmdOK, cmdApply, cmdClose}) buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(server);
    layout->addWidget(test);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    for (int k = 0; k < 2; ++k) {
        connect(Option1[k], &QRadioButton::clicked, this, [this, k] { Option1_Click(k); });
        connect(cboServers[k], &QComboBox::editTextChanged, this, &frmSettings::changed);
    }
    connect(txtInterval, &QLineEdit::textChanged, this, &frmSettings::txtInterval_Change);
    connect(cboProtocol, &QComboBox::currentIndexChanged, this, &frmSettings::changed);
    for (QCheckBox* box : {chkAutoStart, chkAutoMinimize, chkServerMode})
        connect(box, &QCheckBox::toggled, this, &frmSettings::changed);
    connect(cmdOK, &QPushButton::clicked, this, &frmSettings::cmdOK_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmSettings::cmdApply_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmSettings::cmdClose_Click);
    connect(cmdExplain, &QPushButton::clicked, this, &frmSettings::cmdExplain_Click);
    connect(cmdTest, &QPushButton::clicked, this, &frmSettings::cmdTest_Click);
    connect(&hostTest, &HostTest::progressChanged, ProgressBar1, &QProgressBar::setValue);
    connect(&hostTest, &HostTest::finished, this, &frmSettings::hostTest_Finished);
    connect(&hostTest, &HostTest::ended, this, &frmSettings::endTest);
}

void frmSettings::Form_Load() {
    const modGeneral::State& general = main_.general;
    hostTest.setRemotePort(general.port);
    hostTest.setNts(general.ntsPort, QString::fromStdString(general.ntsCaFile));
    cboProtocol->setCurrentIndex(cboProtocol->findData(QString::fromLatin1(modGeneral::protocolName(general.protocol).data())));
    lblTimeZone->setText(QString::fromStdString(timeproto::timeZoneDescription(main_.services.timeZone.query().bias)));

    const QString interval = QString::number(general.interval);
    txtInterval->setText(interval);
    lblMinute->setText(QString::fromStdString(validation::openingMinuteCaption(interval.toStdString())));

    chkAutoStart->setChecked(modRegistry::autoStartMatches(main_.services.programPath));
    chkAutoMinimize->setChecked(general.minimize == 1);
    chkServerMode->setChecked(general.serverMode == 1);
    lblComputerName->setText(QString::fromStdString(general.computerName));

    const int active = hostlists::listFor(general.currentHost);
    Option1[active]->setChecked(true);
    activateList(active);
    cboServers[active]->setEditText(QString::fromStdString(general.currentHost));

    cmdOK->setEnabled(false);
    cmdApply->setEnabled(false);
}

modGeneral::Protocol frmSettings::chosenProtocol() const {
    return modGeneral::protocolFromName(cboProtocol->currentData().toString().toStdString())
        .value_or(modGeneral::Protocol::Time);
}

int frmSettings::activeList() const { return Option1[0]->isChecked() ? 0 : 1; }

// The active list is enabled on the window colour; the other is emptied,
// disabled and drawn in the button colour.
void frmSettings::activateList(int index) {
    for (int k = 0; k < 2; ++k) {
        const bool active = k == index;
        if (!active) cboServers[k]->setEditText(QString());
        cboServers[k]->setEnabled(active);
        QPalette palette = cboServers[k]->palette();
        palette.setColor(QPalette::Base, QWidget::palette().color(active ? QPalette::Base : QPalette::Button));
        cboServers[k]->setPalette(palette);
    }
}

void frmSettings::changed() {
    cmdOK->setEnabled(true);
    cmdApply->setEnabled(true);
}

void frmSettings::Option1_Click(int index) { activateList(index); }

void frmSettings::txtInterval_Change() {
    if (auto caption = validation::minuteCaption(txtInterval->text().toStdString()))
        lblMinute->setText(QString::fromStdString(*caption));
    changed();
}

bool frmSettings::ValidateOptions() {
    Dialogs& dialogs = main_.services.dialogs;
    QComboBox* list = cboServers[activeList()];
    const std::string host = validation::hostOfEntry(list->currentText().toStdString());
    if (host.empty()) {
        dialogs.message(this, "Error", "You must select a host.", Dialogs::Icon::Warning);
        list->setFocus();
        return false;
    }
    main_.general.currentHost = host;
    if (auto interval = validation::parseInterval(txtInterval->text().toStdString())) {
        main_.general.interval = static_cast<std::int16_t>(*interval);
        return true;
    }
    dialogs.message(this, "Error", "You must specify an interval between 1 and 1440 minutes",
                    Dialogs::Icon::Warning);
    txtInterval->setFocus();
    return false;
}

void frmSettings::ApplyOptions() {
    if (!ValidateOptions()) return;
    modGeneral::State& general = main_.general;
    general.minimize = chkAutoMinimize->isChecked() ? 1 : 0;
    general.serverMode = chkServerMode->isChecked() ? 1 : 0;
    general.protocol = chosenProtocol();
    Dialogs& dialogs = main_.services.dialogs;
    // The choice still applies to this run; say that it will not survive a restart.
    if (!modRegistry::SaveSettings(main_.services.store, general))
        dialogs.message(this, program::kProduct,
                        "The settings could not be saved in " + QString::fromStdString(main_.services.store.path()) +
                            ".",
                        Dialogs::Icon::Warning);
    if (!modRegistry::setAutoStart(chkAutoStart->isChecked(), main_.services.programPath))
        dialogs.message(this, program::kProduct,
                        "The autostart entry " +
                            QString::fromStdString(autostart::entryPath(modRegistry::kAutoStartName)) +
                            " could not be changed.",
                        Dialogs::Icon::Warning);

    main_.showHost();
    main_.showInterval();
    main_.setStatus({});
    // After the status is cleared, so a listen that failed stays on show.
    if (general.serverMode == 1) main_.startServing();
    else main_.stopServing();

    const QString host = QString::fromStdString(general.currentHost);
    TimeClient& client = main_.Winsock1;
    client.setProtocol(general.protocol);
    client.setRemotePort(modGeneral::remotePort(general));
    client.setNts(general.ntsPort, QString::fromStdString(general.ntsCaFile));
    if (!main_.Timer1.isActive()) {
        client.setRemoteHost(host);
        if (client.state() > 0) client.BeginSync();  // redo the exchange in flight with the new host
    } else {
        main_.Timer1.stop();
        client.close();
        client.setRemoteHost(host);
        client.BeginSync();
        main_.Timer1.start();
    }
}

void frmSettings::cmdOK_Click() {
    if (!ValidateOptions()) return;
    cmdOK->setEnabled(false);
    cmdApply->setEnabled(false);
    ApplyOptions();
    hostTest.stop();
    accept();
}

void frmSettings::cmdApply_Click() {
    if (!ValidateOptions()) return;
    ApplyOptions();
    cmdOK->setEnabled(false);
    cmdApply->setEnabled(false);
}

void frmSettings::cmdClose_Click() {
    hostTest.stop();
    reject();
}

void frmSettings::reject() {
    if (cmdOK->isEnabled() || cmdApply->isEnabled()) {
        switch (main_.services.dialogs.message(this, program::kTitle, "Do you want to save changes?",
                                               Dialogs::Icon::Question, Dialogs::Buttons::YesNoCancel)) {
        case Dialogs::Answer::Yes:
            // Refused input keeps the window open (the message said why).
            if (!ValidateOptions()) return;
            ApplyOptions();
            break;
        case Dialogs::Answer::No: break;
        default: return;
        }
    }
    hostTest.stop();
    QDialog::reject();
}

void frmSettings::cmdExplain_Click() {
    main_.services.dialogs.message(this, "Orvane", kExplanation, Dialogs::Icon::Information);
}

void frmSettings::cmdTest_Click() {
    if (cmdTest->text() == "&Test") {
        QComboBox* list = cboServers[activeList()];
        const std::string host = validation::hostOfEntry(list->currentText().toStdString());
        if (host.empty()) {
            main_.services.dialogs.message(this, "Error", "You must select a host to test.",
                                           Dialogs::Icon::Warning);
            list->setFocus();
            return;
        }
        hostTest.setProtocol(chosenProtocol());
        hostTest.start(QString::fromStdString(host));
        cmdTest->setText("&Stop");
    } else {
        hostTest.stop();
    }
}

void frmSettings::hostTest_Finished(const HostTest::Outcome& outcome) {
    // The progress bar stands at 10 while a validated host's message shows.
    main_.services.dialogs.message(this, outcome.title, outcome.text, outcome.icon);
}

void frmSettings::endTest() {
    ProgressBar1->setValue(0);
    cmdTest->setText("&Test");
}
