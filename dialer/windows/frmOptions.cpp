#include "frmOptions.h"

#include "buttonrow.h"
#include "centre.h"
#include "dialogs.h"
#include "frmMain.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const char* const kTitleTip = "Go to Options to put a new title here";
}

frmOptions::frmOptions(frmMain& main) : QWidget(&main, Qt::Window), main_(main) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Adding Entries"));
    centreWhenShown(this);
    new QShortcut(QKeySequence::Cancel, this, this, &QWidget::close);

    auto* column = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    column->addWidget(SSTab1, 1);

    auto labelled = [](QGridLayout* grid, int row, int col, QLabel* label, QWidget* box, int span = 1) {
        label->setBuddy(box);
        grid->addWidget(label, row, col);
        grid->addWidget(box, row, col + 1, 1, span);
    };
    auto text = [](const char* caption) { return new QLabel(QString::fromLatin1(caption)); };
    for (int i = 0; i < 3; ++i) {
        lblCaption[i] = new QLabel;
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption%1").arg(i + 1));
        lblCaption[i]->setToolTip(QString::fromLatin1(kTitleTip));
        lblCaption[i]->setMinimumWidth(70);
    }

    auto* mainPage = new QWidget;
    auto* grid = new QGridLayout(mainPage);
    const std::pair<const char*, Field> rows[][2] = {
        {{"First Name", Field::FirstName}, {"City", Field::City}},
        {{"Last Name", Field::LastName}, {"State/Prov", Field::State}},
        {{"Address", Field::Address1}, {"Postcode", Field::Postcode}},
        {{"Address", Field::Address2}, {"Country", Field::Country}},
        {{"Email", Field::Email}, {"Home Ph", Field::HomePhone}},
    };
    for (int row = 0; row < 5; ++row)
        for (int side = 0; side < 2; ++side)
            labelled(grid, row, side * 2, text(rows[row][side].first), Text1.makeLine(rows[row][side].second));
    labelled(grid, 5, 0, text("WWW"), Text1.makeLine(Field::Web), 3);
    labelled(grid, 6, 0, text("Cell"), Text1.makeLine(Field::Cell));
    labelled(grid, 6, 2, text("Work Ph"), Text1.makeLine(Field::WorkPhone));
    QLabel* pager = text("Pager");
    pager->setToolTip(QString::fromLatin1(kTitleTip));
    labelled(grid, 7, 0, pager, Text1.makeLine(Field::Pager));
    labelled(grid, 7, 2, lblCaption[0], Text1.makeLine(Field::Custom1));
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(8, 1);
    SSTab1->addTab(mainPage, QStringLiteral("Main Page"));

    auto* page2 = new QWidget;
    auto* grid2 = new QGridLayout(page2);
    labelled(grid2, 0, 0, lblCaption[1], Text1.makeLine(Field::Custom2));
    labelled(grid2, 1, 0, lblCaption[2], Text1.makeLine(Field::Custom3));
    QLabel* comments = text("Comments");
    comments->setToolTip(QString::fromLatin1(kTitleTip));
    labelled(grid2, 2, 0, comments, Text1.makeComments());
    grid2->setAlignment(comments, Qt::AlignTop);
    grid2->setRowStretch(2, 1);
    SSTab1->addTab(page2, QStringLiteral("Page 2"));

    cmdAddName = namedButton(QStringLiteral("Add Name"), QStringLiteral("cmdAddName"), this);
    cmdCancel = namedButton(QStringLiteral("Cancel"), QStringLiteral("cmdCancel"), this);
    cmdFinished = namedButton(QStringLiteral("Finished"), QStringLiteral("cmdFinished"), this);
    column->addLayout(buttonRow({cmdAddName, cmdCancel, cmdFinished}));

    connect(cmdAddName, &QPushButton::clicked, this, &frmOptions::cmdAddName_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdFinished, &QPushButton::clicked, this, &QWidget::close);

    setCaptions(main_.captions());
    resize(560, 360);
}

void frmOptions::setCaptions(const std::array<QString, 3>& captions) {
    for (int i = 0; i < 3; ++i) lblCaption[i]->setText(captions[i]);
}

void frmOptions::cmdAddName_Click() {
    if (Text1.text(Field::FirstName).isEmpty()) {
        main_.dialogs().message(this, main_.windowTitle(), QStringLiteral("Please enter at least a first name."));
        return;
    }
    main_.addEntry(Text1.entry());
    Text1.clear();
    SSTab1->setCurrentIndex(0);
    Text1.box(Field::FirstName)->setFocus();
}
