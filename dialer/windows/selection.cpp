#include "selection.h"

#include "busycursor.h"
#include "dialogs.h"
#include "frmMain.h"
#include "desktop.h"
#include "modem.h"
#include "telroute.h"

#include <QPushButton>
#include <cerrno>
#include <QShortcut>
#include <QVBoxLayout>

selection::selection(frmMain& main) : QWidget(&main, Qt::Window), main_(main) {
    setObjectName(QStringLiteral("selection"));
    setWindowTitle(QStringLiteral("Select Number to dial"));
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);

    auto* column = new QVBoxLayout(this);
    struct Button {
        QPushButton** member;
        const char* name;
        const char* caption;
        Field field;
        const char* titleWord;
    };
    const Button buttons[] = {
        {&cmdHome, "cmdHome", " Dial &Home   Number", Field::HomePhone, "Ombrel"},
        {&cmdWork, "cmdWork", "  Dial &Work    Number", Field::WorkPhone, "Ombrel"},
        {&cmdCell, "cmdCell", " Dial &Cell Number", Field::Cell, "Ombrel"},
        {&cmdPager, "cmdPager", "Dial &Pager Number", Field::Pager, "Zenu"},
    };
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        column->addWidget(button);
        *b.member = button;
        connect(button, &QPushButton::clicked, this,
                [this, field = b.field, word = b.titleWord] { dial(field, word); });
    }
    cmdCancel = new QPushButton(QStringLiteral("C&ancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    column->addWidget(cmdCancel);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    setMinimumWidth(220);
}

void selection::dial(Field field, const char* titleWord) {
    if (main_.phoneRoute()) {
        dialByPhoneApplication(field);
        return;
    }
    Modem& modem = main_.modem();
    const int index = main_.currentEntry();
    Book& book = main_.book();
    Status status = index >= 0 && index < book.size() ? Status() : Status::failure(ENOENT, "no current entry");
    const std::string number = status.ok() ? book.at(index).field(field) : std::string();
    if (status.ok()) {
        BusyCursor busy;
        status = modem.Dial(number);
    }
    if (status.ok()) {
        // The line stays off-hook until the user has the handset.
        main_.dialogs().message(
            this, QString::fromStdString(modem::DialTitle(titleWord, number)),
            QStringLiteral("Please pick up the phone,when phone rings click ok here,or press spacebar."));
        // The session's end hangs up by itself, from inside the box.
        if (!modem.isOpen()) return;
        status = modem.HangUp();
    }
    if (status.code() == EINVAL) {
        // Refused before anything reached the modem, with the reason the
        // phone application's route gives.
        refuseNumber(status);
        return;
    }
    if (!status.ok()) {
        qWarning("Dialling failed: %s", status.text().c_str());
        main_.dialogs().message(this, main_.windowTitle(), QStringLiteral("You are using your comm port"));
        return;
    }
    close();
}

void selection::refuseNumber(const Status& why) {
    main_.dialogs().message(this, main_.windowTitle(),
                            QStringLiteral("This number cannot be dialled: %1.").arg(QString::fromStdString(why.text())),
                            Dialogs::Icon::Warning);
}

void selection::dialByPhoneApplication(Field field) {
    const int index = main_.currentEntry();
    Book& book = main_.book();
    if (index < 0 || index >= book.size()) {
        main_.dialogs().message(this, main_.windowTitle(), QStringLiteral("There is no entry to dial."));
        return;
    }
    std::string uri;
    const Status status = tel::TelUri(book.at(index).field(field).view(), uri);
    if (!status.ok()) {
        refuseNumber(status);
        return;
    }
    switch (main_.desktop().openWithSchemeHandler(QString::fromStdString(uri))) {
    case Desktop::Handed::Opened:
        close();
        return;
    case Desktop::Handed::NoHandler:
        main_.dialogs().message(this, main_.windowTitle(),
                                QStringLiteral("No phone application is installed to dial tel: numbers."),
                                Dialogs::Icon::Warning);
        return;
    case Desktop::Handed::Failed:
        main_.dialogs().message(this, main_.windowTitle(),
                                QStringLiteral("The phone application could not be started."),
                                Dialogs::Icon::Warning);
        return;
    }
}
