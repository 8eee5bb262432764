#include "Prthotkey.h"

#include "FM1.h"
#include "busycursor.h"
#include "dialogs.h"
#include "hotkeylist.h"
#include "programname.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <cstdio>

Prthotkey::Prthotkey(FM1& main, Dialogs& dialogs, LinePrinterFactory printers)
    : QDialog(&main), main_(main), dialogs_(dialogs), printers_(std::move(printers)) {
    setObjectName(QStringLiteral("Prthotkey"));
    setWindowTitle(QStringLiteral("Print Hotkey List"));

    Label2 = new QLabel(QStringLiteral("Select Font Type"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Combo2 = new QComboBox;
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    Combo2->addItems(QFontDatabase::families());
    Combo2->setCurrentText(QtLinePrinter::defaultFontName());
    Label2->setBuddy(Combo2);

    Label1 = new QLabel(QStringLiteral("Select Font Size"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Combo1 = new QComboBox;
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->addItems({QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14")});
    Combo1->setCurrentText(QStringLiteral("10"));
    Label1->setBuddy(Combo1);

    Command1 = new QPushButton(QStringLiteral("&Print"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("&Cancel"));
    Command2->setObjectName(QStringLiteral("Command2"));
    connect(Command1, &QPushButton::clicked, this, &Prthotkey::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Prthotkey::Command2_Click);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Combo2, 1, 0);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(Combo1, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, 2, 0, 1, 2);
}

void Prthotkey::Command2_Click() { close(); }

void Prthotkey::Command1_Click() {
    const std::optional<double> size = listFontSize(Combo1->currentText().toStdString());
    if (!size) {
        dialogs_.message(this, QString::fromLatin1(kProductTitle), QString::fromLatin1(kFontSizeMessage));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    Dialogs::PrintChoice choice;   // no selection, no page range
    if (!dialogs_.print(this, printer, choice)) return;
    std::unique_ptr<LinePrinter> job = printers_(printer);
    job->setFont(Combo2->currentText().toStdString(), *size);
    if (main_.catalogue().empty()) return;   // nothing to sort, print or save

    std::vector<CatalogueEntry> sorted;
    Status sent;
    {
        BusyCursor busy;
        sorted = sortedByDescription(main_.catalogue().entries());
        printHotkeyList(*job, sorted);
        sent = job->endJob();
    }
    if (!sent.ok()) {
        std::fprintf(stderr, "%s: the hotkey list was not printed: %s\n", programName(), sent.text().c_str());
        return;
    }
    main_.applyCatalogueOrder(std::move(sorted));
    close();
}
