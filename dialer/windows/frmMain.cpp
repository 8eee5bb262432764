// frmMain: building the window and its menus. The handlers are in
// frmMain_entries.cpp (names list, boxes, buttons), frmMain_book.cpp (book
// files and help) and frmMain_exit.cpp (tray and exit).
#include "frmMain.h"

#include "busycursor.h"
#include "buttonicons.h"
#include "contactssync.h"
#include "namesmodel.h"
#include "secretstore.h"
#include "textboxes.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPushButton* pictureButton(QWidget* parent, const char* name, ButtonPicture picture,
                           const QString& accessibleName, int size) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(buttonIcon(picture));
    button->setIconSize(QSize(size * 2 / 3, size * 2 / 3));
    button->setFixedSize(size, size);
    button->setAccessibleName(accessibleName);
    // A button with the focus takes Enter itself; elsewhere Enter dials.
    button->setAutoDefault(true);
    return button;
}

}  // namespace

frmMain::frmMain(DialerServices services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      settings_(services_.addressIni.empty() ? SettingsFile() : SettingsFile(services_.addressIni)),
      session_(settings_),
      modem_(services_.serial, settings_) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Ombrel"));
    setWindowIcon(QIcon(QStringLiteral(":/dialer/ombrel.png")));

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    auto* buttonRow = new QWidget(central);
    buildButtons(buttonRow);
    column->addWidget(buttonRow);

    auto* middle = new QHBoxLayout;
    names_ = new NamesModel(session_.book(), this);
    List1 = new QListView(central);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setModel(names_);
    // Every row is one line of text: the view need not measure 100,000 rows.
    List1->setUniformItemSizes(true);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setMinimumWidth(190);
    List1->setAccessibleName(QStringLiteral("Names"));
    middle->addWidget(List1, 2);

    SSTab1 = new QTabWidget(central);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(buildPage1(), QStringLiteral("Page 1"));
    SSTab1->addTab(buildPage2(), QStringLiteral("Page 2"));
    middle->addWidget(SSTab1, 5);
    column->addLayout(middle, 1);

    auto* dateRow = new QHBoxLayout;
    txtDate = new QLineEdit(central);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    txtDate->setAccessibleName(QStringLiteral("Date"));
    txtDate->setMaximumWidth(140);
    dateRow->addWidget(txtDate);
    dateRow->addStretch(1);
    column->addLayout(dateRow);
    setCentralWidget(central);

    buildMenus();
    buildStatusBar();
    if (!services_.secrets) {
        ownSecrets_ = std::make_unique<carddav::SecretServiceStore>();
        services_.secrets = ownSecrets_.get();
    }
    contactsSync_ = new ContactsSync(*this, *services_.secrets);
    session_.setObserver(contactsSync_);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);

    connect(List1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!quietList_) List1_Click();
    });
    connect(List1, &QListView::doubleClicked, this, &frmMain::List1_DblClick);
    List1->installEventFilter(this);
    List1->viewport()->installEventFilter(this);
    for (Field f : {Field::Custom1, Field::Custom2, Field::Custom3, Field::Comments})
        Text1.box(f)->installEventFilter(this);

    resize(760, 470);
    refreshDial();
}

frmMain::~frmMain() {
    // A sync still running ends before the book and the secrets it came from.
    session_.setObserver(nullptr);
    delete contactsSync_;
}

void frmMain::buildButtons(QWidget* row) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const int size = 42;
    cmdAdd = pictureButton(row, "cmdAdd", ButtonPicture::Add, QStringLiteral("Add"), size);
    cmdDelete = pictureButton(row, "cmdDelete", ButtonPicture::Delete, QStringLiteral("Delete"), size);
    cmdDial = pictureButton(row, "cmdDial", ButtonPicture::Dial, QStringLiteral("Dial"), size);
    cmdFind = pictureButton(row, "cmdFind", ButtonPicture::Find, QStringLiteral("Find"), size);
    cmdPrint = pictureButton(row, "cmdPrint", ButtonPicture::Print, QStringLiteral("Print"), size);
    cmdUpdate = pictureButton(row, "cmdUpdate", ButtonPicture::Update, QStringLiteral("Update"), size);
    cmdHide = pictureButton(row, "cmdHide", ButtonPicture::Hide, QStringLiteral("Hide"), size);
    cmdExit = pictureButton(row, "cmdExit", ButtonPicture::Exit, QStringLiteral("Exit"), size);
    // Enter dials and Esc exits (see keyPressEvent); the frame shows it.
    cmdDial->setDefault(true);

    const std::pair<QPushButton*, const char*> hints[] = {
        {cmdAdd, "Add entry to phone Dialer"},
        {cmdDelete, "Delete entry from Phone Dialer"},
        {cmdDial, "Click button,dbl clk on entry,or press enter to dial entry"},
        {cmdFind, "Find entry in Phone dialer"},
        {cmdPrint, "Click button for print options"},
        {cmdUpdate, "Click button to update current entry"},
        {cmdHide, "Click button to hide in system tray"},
        {cmdExit, "Click button or press esc to exit Phone dialer"},
    };
    for (const auto& [button, hint] : hints) {
        layout->addWidget(button);
        setHint(button, QString::fromLatin1(hint));
    }
    layout->addStretch(1);

    connect(cmdAdd, &QPushButton::clicked, this, &frmMain::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmMain::cmdDelete_Click);
    connect(cmdDial, &QPushButton::clicked, this, &frmMain::cmdDial_Click);
    connect(cmdFind, &QPushButton::clicked, this, &frmMain::cmdFind_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmMain::cmdPrint_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmMain::cmdUpdate_Click);
    connect(cmdHide, &QPushButton::clicked, this, &frmMain::cmdHide_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMain::close);
}

QLineEdit* frmMain::lineBox(Field field, const QString& tip) {
    QLineEdit* box = Text1.makeLine(field);
    if (!tip.isEmpty()) {
        box->setToolTip(tip);
        box->setPlaceholderText(tip);
    }
    return box;
}

QWidget* frmMain::buildPage1() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page1"));
    auto* grid = new QGridLayout(page);
    // Columns: label, box, label, box; the first four rows need no labels.
    const std::pair<Field, const char*> pairs[4][2] = {
        {{Field::FirstName, "First Name"}, {Field::LastName, "Lastname"}},
        {{Field::Address1, "Address 1"}, {Field::Address2, "Address 2"}},
        {{Field::City, "City"}, {Field::State, "State"}},
        {{Field::Country, "Country"}, {Field::Postcode, "Zip/Area"}},
    };
    for (int row = 0; row < 4; ++row)
        for (int side = 0; side < 2; ++side)
            grid->addWidget(lineBox(pairs[row][side].first, QString::fromLatin1(pairs[row][side].second)),
                            row, side * 2, 1, 2);

    auto label = [page](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromLatin1(text), page);
        l->setBuddy(buddy);
        return l;
    };
    QLineEdit* email = lineBox(Field::Email, {});
    cmdMail = pictureButton(page, "cmdMail", ButtonPicture::Mail, QStringLiteral("Send mail"), 26);
    cmdMail->setToolTip(QStringLiteral("Click here to to send email to this address"));
    grid->addWidget(label("Email", email), 4, 0);
    grid->addWidget(email, 4, 1, 1, 2);
    grid->addWidget(cmdMail, 4, 3, Qt::AlignLeft);

    QLineEdit* web = lineBox(Field::Web, QStringLiteral("Double click to open homepage"));
    web->setPlaceholderText({});
    cmdWeb = pictureButton(page, "cmdWeb", ButtonPicture::Web, QStringLiteral("Open web address"), 26);
    cmdWeb->setToolTip(QStringLiteral("Click here to go to this web address"));
    grid->addWidget(label("www", web), 5, 0);
    grid->addWidget(web, 5, 1, 1, 2);
    grid->addWidget(cmdWeb, 5, 3, Qt::AlignLeft);

    const std::pair<Field, const char*> phones[2][2] = {
        {{Field::HomePhone, "Home"}, {Field::WorkPhone, "Work"}},
        {{Field::Pager, "Fax"}, {Field::Cell, "Mobile"}},
    };
    for (int row = 0; row < 2; ++row)
        for (int side = 0; side < 2; ++side) {
            QLineEdit* box = lineBox(phones[row][side].first, {});
            grid->addWidget(label(phones[row][side].second, box), 6 + row, side * 2);
            grid->addWidget(box, 6 + row, side * 2 + 1);
        }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(8, 1);

    connect(cmdMail, &QPushButton::clicked, this, &frmMain::cmdMail_Click);
    connect(cmdWeb, &QPushButton::clicked, this, &frmMain::cmdWeb_Click);
    return page;
}

QWidget* frmMain::buildPage2() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page2"));
    auto* grid = new QGridLayout(page);
    const Field custom[3] = {Field::Custom1, Field::Custom2, Field::Custom3};
    for (int i = 0; i < 3; ++i) {
        QLineEdit* box = lineBox(custom[i], {});
        lblCaption[i] = new QLabel(page);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption%1").arg(i + 1));
        lblCaption[i]->setToolTip(QStringLiteral("Go to: Add entry/options page to add or modify caption"));
        lblCaption[i]->setBuddy(box);
        lblCaption[i]->setMinimumWidth(90);
        grid->addWidget(lblCaption[i], i, 0);
        grid->addWidget(box, i, 1);
    }
    CommentsBox* comments = Text1.makeComments(page);
    auto* label = new QLabel(QStringLiteral("Comments"), page);
    label->setBuddy(comments);
    grid->addWidget(label, 3, 0, Qt::AlignTop);
    grid->addWidget(comments, 3, 1);
    grid->setRowStretch(3, 1);
    return page;
}

void frmMain::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    auto add = [this](QMenu* menu, const char* name, const char* caption) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    mnunewbook = add(file, "mnunewbook", "&New book");
    mnuopenbook = add(file, "mnuopenbook", "&Open  book");
    file->addSeparator();
    mnuquicksave = add(file, "mnuquicksave", "&Quick save current Address Book to default directory");
    mnusaveas = add(file, "mnusaveas", "&Save current Address Book to Other Disk");
    file->addSeparator();
    mnuimport = add(file, "mnuimport", "&Import Contacts...");
    mnuexport = add(file, "mnuexport", "&Export Contacts...");
    file->addSeparator();
    mnuprintbook = add(file, "mnuprintbook", "&Print Book");

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    mnucalendar = add(options, "mnucalendar", "Calen&dar");
    mnucaptions = add(options, "mnucaptions", "C&hange Captions");
    mnuclipboard = add(options, "mnuclipboard", "&Clipboard");
    mnucolor = add(options, "mnucolor", "C&olor Options");
    mnumodem = add(options, "mnumodem", "&Modem Setup");
    mnupassword = add(options, "mnupassword", "&Password Feature");
    mnucontacts = add(options, "mnucontacts", "Contacts &Server...");

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    mnucontents = add(help, "mnucontents", "&Contents");
    mnusearch = add(help, "mnusearch", "&Search For Help On...");
    help->addSeparator();
    mnuabout = add(help, "mnuabout", "&About Ombrel");

    // The tray's pop-up; never in the menu bar.
    mnumenu = new QMenu(QStringLiteral("menu"), this);
    mnumenu->setObjectName(QStringLiteral("mnumenu"));
    mnushow = add(mnumenu, "mnushow", "show");
    mnumenu->addSeparator();
    mnuexit = add(mnumenu, "mnuexit", "exit");

    connect(mnunewbook, &QAction::triggered, this, &frmMain::mnunewbook_Click);
    connect(mnuopenbook, &QAction::triggered, this, &frmMain::mnuopenbook_Click);
    connect(mnuquicksave, &QAction::triggered, this, &frmMain::mnuquicksave_Click);
    connect(mnusaveas, &QAction::triggered, this, &frmMain::mnusaveas_Click);
    connect(mnuimport, &QAction::triggered, this, &frmMain::mnuimport_Click);
    connect(mnuexport, &QAction::triggered, this, &frmMain::mnuexport_Click);
    connect(mnuclipboard, &QAction::triggered, this, &frmMain::mnuclipboard_Click);
    connect(mnucontents, &QAction::triggered, this, &frmMain::mnucontents_Click);
    connect(mnusearch, &QAction::triggered, this, &frmMain::mnusearch_Click);
    connect(mnushow, &QAction::triggered, this, &frmMain::mnushow_Click);
    connect(mnucontacts, &QAction::triggered, this, &frmMain::mnucontacts_Click);
    connect(mnuexit, &QAction::triggered, this, &frmMain::close);
    connect(mnuprintbook, &QAction::triggered, this, &frmMain::cmdPrint_Click);

    // Commands of windows that other parts of the program provide.
    const std::pair<QAction*, std::function<void(frmMain&)>*> later[] = {
        {mnucalendar, &services_.later.calendar},
        {mnucaptions, &services_.later.captions},  {mnucolor, &services_.later.colour},
        {mnumodem, &services_.later.modemSetup},   {mnupassword, &services_.later.password},
        {mnuabout, &services_.later.about},
    };
    for (const auto& [action, open] : later) {
        action->setEnabled(static_cast<bool>(*open));
        connect(action, &QAction::triggered, this, [this, open = open] {
            if (*open) (*open)(*this);
        });
    }
}

void frmMain::buildStatusBar() {
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 3; ++i) {
        Panel[i] = new QLabel(StatusBar1);
        Panel[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        Panel[i]->setMinimumWidth(i == 0 ? 200 : 80);
        if (i == 0) StatusBar1->addWidget(Panel[i], 1);
        else StatusBar1->addPermanentWidget(Panel[i]);
    }
}

void frmMain::setHint(QWidget* control, const QString& text) {
    hints_.insert(control, text);
    control->installEventFilter(this);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (!List1 || !Panel[0]) return QMainWindow::eventFilter(watched, event);  // still being built
    auto* widget = qobject_cast<QWidget*>(watched);
    const QEvent::Type type = event->type();
    if (type == QEvent::Enter) {
        auto hint = hints_.constFind(widget);
        if (hint != hints_.cend()) Panel[0]->setText(*hint);
    }
    const bool onList = watched == List1 || watched == List1->viewport();
    if (onList && (type == QEvent::Enter || (type == QEvent::FocusIn && watched == List1)))
        Panel[0]->setText(QString::fromStdString(currentBookPath()));
    if (!onList && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        // Page 2 boxes: Enter belongs to the box there, not to the Dial button.
        for (Field f : {Field::Custom1, Field::Custom2, Field::Custom3, Field::Comments})
            if (watched == Text1.box(f)) setDialAllowed(type == QEvent::FocusOut);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::keyPressEvent(QKeyEvent* event) {
    // The Dial button is the default button and Exit the cancel button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (cmdDial->isEnabled()) cmdDial->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cmdExit->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
