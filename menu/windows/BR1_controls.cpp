// BR1's controls: captions, texts and names as the dialog documents them,
// laid out for both views, and the graded frame of the add view.
#include "BR1.h"

#include "capturebox.h"
#include "colbox.h"
#include "drivelists.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* label(const char* name, const QString& caption) {
    auto* l = named(new QLabel(caption), name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

void BR1::buildControls() {
    setWindowTitle(QString::fromLatin1(kAddViewCaption));

    Drive1 = named(new DriveList, "Drive1");
    Dir1 = named(new FolderList, "Dir1");
    File1 = named(new FileList, "File1");
    Combo2 = named(new QComboBox, "Combo2");
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    Combo2->addItems({"*.*", "*.doc", "*.txt", "*.dot", "*.zip", "*.exe", "*.hlp", "*.hml"});
    Combo2->setEditText(QStringLiteral("All files"));
    Combo1 = named(new QComboBox, "Combo1");
    Combo1->addItems(windowsFunctionItems());
    Combo1->setPlaceholderText(QString::fromLatin1(kNoFunction));
    // The placeholder is only painted: screen readers hear it as the name.
    Combo1->setAccessibleName(QString::fromLatin1(kNoFunction));
    Combo1->setMaxVisibleItems(23);
    Text3 = named(new PathBox, "Text3");
    Text1 = named(new CaptureBox, "Text1");
    Text2 = named(new QLineEdit, "Text2");
    Text2->hide();
    Text1->setCompanions({Text2});
    Label2 = label("Label2", QStringLiteral("  Press key or keys to Enter desired hotkey"));
    Label1 = label("Label1", QStringLiteral(
        "Also drag and drop files from file manager,drag folders from the desktop,or cut and Paste web "
        "sites. Note: Does not support dragging Program Icons from desktop "));
    Label1->setWordWrap(true);
    Command1 = named(new QPushButton(QStringLiteral("Add to Favorite-List")), "Command1");
    Command2 = named(new QPushButton(QStringLiteral("&OK")), "Command2");
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);

    Frame1 = named(new QGroupBox, "Frame1");
    Option1 = named(new QRadioButton(QStringLiteral("Open Cd Rom")), "Option1");
    Option2 = named(new QRadioButton(QStringLiteral("Close Cd Rom")), "Option2");
    Option3 = named(new QRadioButton(QStringLiteral("Master Drive Hotkey")), "Option3");
    Option1->setChecked(true);
    auto* options = new QVBoxLayout(Frame1);
    for (QRadioButton* o : {Option1, Option2, Option3}) options->addWidget(o);
    Label3 = label("Label3", QStringLiteral("Available CD Drives"));
    Label4 = label("Label4", QStringLiteral(
        "With two CD's  only one drive can be the master,switching between drives is easy with the "
        "hotkey,a message box will tell you when the drive is ready. "));
    Label4->setWordWrap(true);
    Label5 = label("Label5", QStringLiteral("Master Cd will be"));
    Label6 = label("Label6", QStringLiteral("Label6"));
    Label6->hide();   // holds the chosen CD function; never seen
    Label7 = label("Label7", QStringLiteral("(Restart Vantrel after making changes)"));
    cdButtons_ = new QHBoxLayout;
    cdButtons_->setSpacing(0);   // each drive button right against the one before
    newDriveButton(0);
    cdButtons_->addStretch(1);

    // Add view: browsing on the left and right, function, path and capture below.
    auto* browse = new QGridLayout;
    browse->addWidget(Drive1, 0, 0);
    browse->addWidget(Combo2, 0, 1);
    browse->addWidget(Dir1, 1, 0);
    browse->addWidget(File1, 1, 1);
    browse->setColumnStretch(0, 1);
    browse->setColumnStretch(1, 1);

    auto* cd = new QGridLayout;
    cd->addWidget(Label3, 0, 0);
    cd->addLayout(cdButtons_, 1, 0);
    cd->addWidget(Label5, 2, 0);
    cd->addWidget(Frame1, 0, 1, 3, 1);
    cd->addWidget(Label4, 3, 0, 1, 2);
    cd->setColumnStretch(0, 1);

    auto* capture = new QHBoxLayout;
    capture->addWidget(Label2);
    capture->addWidget(Text1, 1);
    capture->addWidget(Text2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label7);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(Label1);
    layout->addLayout(browse, 1);
    layout->addWidget(Combo1);
    layout->addWidget(Text3);
    layout->addLayout(cd);
    layout->addLayout(capture);
    layout->addWidget(Label6);
    layout->addLayout(buttons);

    // Hidden until the CD view shows them.
    for (QWidget* w : std::initializer_list<QWidget*>{Frame1, Label3, Label4, Label5}) w->hide();
    // 6705 by 5490 twips.
    resize(447, 366);

    setTabOrder(Drive1, Dir1);
    setTabOrder(Dir1, Combo2);
    setTabOrder(Combo2, File1);
    setTabOrder(File1, Combo1);
    setTabOrder(Combo1, Text3);
    setTabOrder(Text3, Text1);
    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);
}

QPushButton* BR1::newDriveButton(int index) {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("CD%1").arg(index));
    button->setAutoDefault(false);
    button->hide();
    cdButtons_->insertWidget(index, button);
    CD.append(button);
    connect(button, &QPushButton::clicked, this, [this, index] { CD_Click(index); });
    return button;
}

void BR1::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (cdView_) return;
    int width = 7, red = 128, green = 128, blue = 128;
    QPainter p(this);
    for (const auto& o : ColBoxModule::frame(0, 0, this->width() - 1, height() - 1, width, red, green, blue, 196,
                                             196, 255)) {
        p.setPen(QColor(o.red, o.green, o.blue));
        p.drawRect(QRect(QPoint(o.left, o.top), QPoint(o.right, o.bottom)));
    }
}
