// FM1's controls, menus and toolbar: captions, tooltips and names as the
// window documents them, and the handler each one is wired to.
#include "FM1.h"

#include "caption.h"
#include "capturebox.h"
#include "colbox.h"
#include "toolbarimages.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The window's client area, with the graded frame of ColBoxModule painted
// inside its edges.
class FramedPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        int width = 7, red = 128, green = 128, blue = 128;
        QPainter p(this);
        for (const auto& o : ColBoxModule::frame(0, 0, this->width() - 1, height() - 1, width, red, green,
                                                 blue, 196, 196, 255)) {
            p.setPen(QColor(o.red, o.green, o.blue));
            p.drawRect(QRect(QPoint(o.left, o.top), QPoint(o.right, o.bottom)));
        }
    }
};

}  // namespace

void FM1::buildControls() {
    auto* panel = new FramedPanel;
    setCentralWidget(panel);
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    Label1 = new ColumnHeader(QStringLiteral("DESCRIPTION") + QString(59, u' ') + QStringLiteral("HOTKEY"), List1);
    named(Label1, "Label1");
    Label1->setTextFormat(Qt::PlainText);

    named(List1, "List1");
    List1->setSortingEnabled(true);
    List1->setItemDelegate(new TabStopDelegate(List1));
    QPalette colours = List1->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, QColor(0, 0, 128));
    List1->setPalette(colours);
    List1->setMinimumSize(560, 220);
    List1->viewport()->installEventFilter(this);
    connect(List1, &QListWidget::itemClicked, this, &FM1::List1_Click);
    connect(List1, &QListWidget::currentItemChanged, this, &FM1::List1_Click);
    // Selecting the line that is already current (Home, Space) is a click too.
    connect(List1, &QListWidget::itemSelectionChanged, this, &FM1::List1_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, &FM1::starting);

    Label2 = new QLabel(QStringLiteral("LOCATION"));
    named(Label2, "Label2");
    Text1 = new QLineEdit;
    named(Text1, "Text1");
    Label4 = new QLabel(QStringLiteral("Update hotkey"));
    named(Label4, "Label4");
    Text2 = new CaptureBox;
    named(Text2, "Text2");
    Text2->setToolTip(QStringLiteral("To update Hotkey press desired key or keys and press \"update key\""));
    Text3 = new QLineEdit;
    named(Text3, "Text3");
    Text4 = new QLineEdit;
    named(Text4, "Text4");
    Text5 = new QLineEdit;
    named(Text5, "Text5");
    Text4->hide();
    Text5->hide();
    Text2->setCompanions({Text4, Text5});
    captionFor(Label1, List1);
    captionFor(Label2, Text1);
    captionFor(Label4, Text2);
    // The entry's description has no caption beside it; the list's column names it.
    Text3->setAccessibleName(QStringLiteral("DESCRIPTION"));

    Frame1 = new QGroupBox;
    named(Frame1, "Frame1");
    Check1 = new QCheckBox(QStringLiteral("Hotkey Active"));
    named(Check1, "Check1");
    Check1->setToolTip(QStringLiteral(
        "Check to activate or uncheck to deactivate,then press \"Activate or Deactivate Hotkey\" button"));
    (new QHBoxLayout(Frame1))->addWidget(Check1);

    Label7 = new QLabel(QString::fromLatin1(kMasterDriveCaption));
    named(Label7, "Label7");
    Label3 = new QLabel;
    named(Label3, "Label3");
    Label9 = new QLabel(QString::fromLatin1(kCurrentDriveCaption));
    named(Label9, "Label9");
    Label8 = new QLabel;
    named(Label8, "Label8");
    Label5 = new QLabel;
    named(Label5, "Label5");

    lblHotkeys = new QLabel;
    named(lblHotkeys, "lblHotkeys");
    lblHotkeys->setTextFormat(Qt::PlainText);
    // A long reason wraps: the window keeps its width.
    lblHotkeys->setWordWrap(true);
    lblHotkeys->hide();

    auto* boxes = new QGridLayout;
    boxes->addWidget(Label2, 0, 0);
    boxes->addWidget(Text1, 0, 1, 1, 3);
    boxes->addWidget(Text3, 1, 1, 1, 3);
    boxes->addWidget(Label4, 2, 0);
    boxes->addWidget(Text2, 2, 1);
    boxes->addWidget(Frame1, 2, 2);
    boxes->addWidget(Text4, 3, 1);
    boxes->addWidget(Text5, 3, 2);
    boxes->setColumnStretch(1, 1);

    auto* drives = new QHBoxLayout;
    for (QLabel* l : {Label7, Label3, Label9, Label8, Label5}) drives->addWidget(l);
    drives->addStretch(1);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(Label1);
    layout->addWidget(List1, 1);
    layout->addLayout(boxes);
    layout->addLayout(drives);
    layout->addWidget(lblHotkeys);
}

QAction* FM1::menuItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

void FM1::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnufile"));
    connect(menuItem(file, "mnuadditem", QStringLiteral("&Add to List")), &QAction::triggered, this, &FM1::add);
    connect(menuItem(file, "mnudelitem", QStringLiteral("&Delete from List")), &QAction::triggered, this,
            [this] { deleteentry(false); });
    connect(menuItem(file, "mnudeactiveate", QStringLiteral("A&ctivate or Deactivate Hotkey")),
            &QAction::triggered, this, &FM1::acthotkey);
    connect(menuItem(file, "mnurenamehot", QStringLiteral("&Rename Hotkey")), &QAction::triggered, this,
            [this] { renamekey(false); });
    connect(menuItem(file, "mnuupdatekey", QStringLiteral("&Update Hotkey")), &QAction::triggered, this,
            &FM1::updatekey);
    file->addSeparator();
    connect(menuItem(file, "mnuphone", QStringLiteral("&Phone Dialer")), &QAction::triggered, this,
            &FM1::mnuphone_Click);
    connect(menuItem(file, "mnustart", QStringLiteral("&Start Application")), &QAction::triggered, this,
            &FM1::starting);
    connect(menuItem(file, "mnusetup", QStringLiteral("S&etup CD Rom Drives")), &QAction::triggered, this,
            &FM1::cdsetup);
    connect(menuItem(file, "mnuinternet", QStringLiteral("Se&tup and Start Internet Time Update")),
            &QAction::triggered, this, &FM1::mnuinternet_Click);
    file->addSeparator();
    connect(menuItem(file, "mnuprint", QStringLiteral("Print &Hotkey List")), &QAction::triggered, this,
            &FM1::mnuprint_Click);
    file->addSeparator();
    connect(menuItem(file, "mnuminize", QStringLiteral("&Minimize to System Tray")), &QAction::triggered, this,
            &FM1::timmer2);
    connect(menuItem(file, "mnuexit", QStringLiteral("E&xit and Close")), &QAction::triggered, this,
            &QWidget::close);

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuoptions"));
    mnuauto = menuItem(options, "mnuauto", QStringLiteral("&Autostart Vantrel with windows"));
    mnuauto->setCheckable(true);
    connect(mnuauto, &QAction::triggered, this, &FM1::mnuauto_Click);
    automin = menuItem(options, "automin", QStringLiteral("A&utominimize Vantrel at startup"));
    automin->setCheckable(true);
    connect(automin, &QAction::triggered, this, &FM1::automin_Click);
    mnuminimize = menuItem(
        options, "mnuminimize",
        QStringLiteral("&Minimize Vantrel after Starting Program from menu or double clicking item"));
    mnuminimize->setCheckable(true);
    connect(mnuminimize, &QAction::triggered, this, &FM1::mnuminimize_Click);
    options->addSeparator();
    mnualtctrldel = menuItem(options, "mnualtctrldel", QStringLiteral("Disable Alt Ctrl Del"));
    mnualtctrldel->setCheckable(true);
    connect(mnualtctrldel, &QAction::triggered, this, &FM1::mnualtctrldel_Click);
    mnuenable = menuItem(options, "mnuenable", QStringLiteral("Enable Alt Ctrl Del"));
    mnuenable->setCheckable(true);
    connect(mnuenable, &QAction::triggered, this, &FM1::mnuenable_Click);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuhelp"));
    connect(menuItem(help, "mnucontents", QStringLiteral("&Contents")), &QAction::triggered, this,
            &FM1::mnucontents_Click);
    connect(menuItem(help, "mnuabout", QStringLiteral("&About")), &QAction::triggered, this, &FM1::mnuabout_Click);

    trayMenu = new QMenu(QStringLiteral("Menu"), this);
    trayMenu->setObjectName(QStringLiteral("Menu"));
    connect(menuItem(trayMenu, "mnuPopMenuShow", QStringLiteral("&Show main window")), &QAction::triggered, this,
            &FM1::mnuPopMenuShow_Click);
    connect(menuItem(trayMenu, "mnuadd", QStringLiteral("&Add files")), &QAction::triggered, this, &FM1::add);
    trayMenu->addSeparator();
    connect(menuItem(trayMenu, "mnuPopMenuExit", QStringLiteral("&Exit and Close Vantrel")), &QAction::triggered,
            this, &QWidget::close);

    listMenu = new QMenu(QStringLiteral("menu main"), this);
    listMenu->setObjectName(QStringLiteral("menu main"));
    connect(menuItem(listMenu, "mnudelete", QStringLiteral("&Delete")), &QAction::triggered, this,
            [this] { deleteentry(true); });
    connect(menuItem(listMenu, "mnurename", QStringLiteral("&Rename")), &QAction::triggered, this,
            [this] { renamekey(true); });
    connect(menuItem(listMenu, "mnuactive", QStringLiteral("&Activate or Deactivate Hotkey")), &QAction::triggered,
            this, &FM1::acthotkey);
    connect(menuItem(listMenu, "mnuhot", QStringLiteral("&Update Hotkey")), &QAction::triggered, this,
            &FM1::updatekey);
}

void FM1::buildToolbar() {
    struct Button {
        const char* key;
        const char* tooltip;
        bool wired;
    };
    static const Button buttons[] = {
        {"keyBrowse", "Add Item to list", true},
        {"keyDelete", "Delete Item from list", true},
        {"keyRename", "Rename Key", true},
        {"keyChange", "Update Hotkey", true},
        {"hotkey", "Activate or Deactivate Hotkey", true},
        {"keyStart", "Start Application", true},
        {"keyHelp", "Phone Dialer", true},
        {"cdrom", "Setup Cd Rom Drives", true},
        {"Internet", "Setup Internet Time", true},
        {"prohelp", "Help", true},
        {"printing", "Print Hotkey List", true},
        {"keyexit", "Minimize To System Tray", true},
    };
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    for (const Button& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction* action = Toolbar1->addAction(toolbarImage(key), QString::fromLatin1(b.tooltip));
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(b.tooltip));
        action->setEnabled(b.wired);
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
}

