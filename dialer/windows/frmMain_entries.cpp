// frmMain: loading, the names list, the entry boxes and the buttons.
#include "frmMain.h"

#include "addresses.h"
#include "ContactsServer.h"
#include "busycursor.h"
#include "contactssync.h"
#include "desktop.h"
#include "dialogs.h"
#include "find.h"
#include "frmClipboard.h"
#include "frmOptions.h"
#include "namesmodel.h"
#include "Printing.h"
#include "telroute.h"
#include "textboxes.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

void frmMain::Form_Load() {
    const QLocale locale;
    txtDate->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    Timer1_Timer();  // the date and time panels
    Timer1->start();

    setCaptions({QString::fromStdString(settings_.ReadSetting(setting::Caption1)),
                 QString::fromStdString(settings_.ReadSetting(setting::Caption2)),
                 QString::fromStdString(settings_.ReadSetting(setting::Caption3))});
    int port = modem_.portNumber();
    if (settings_.ReadNumber(setting::Port, port)) modem_.setPortNumber(port);
    int flag = modemActive_ ? 1 : 0;
    if (settings_.ReadNumber(setting::ModemActive, flag)) modemActive_ = flag == 1;
    phoneRoute_ = tel::ReadRoute(settings_) == tel::Route::PhoneApplication;
    settings_.ReadNumber(setting::TextColour, textColour_);
    applyTextColour(textColour_);
    flag = passwordEnabled_ ? 1 : 0;
    if (settings_.ReadNumber(setting::PasswordEnabled, flag)) passwordEnabled_ = flag == 1;

    std::optional<LoadResult> loaded;
    {
        BusyCursor busy;
        loaded = session_.Start([this] { QMetaObject::invokeMethod(this, &frmMain::bookLoaded, Qt::QueuedConnection); });
    }
    if (session_.loading()) {
        // Nothing may touch the book until it is read; the window still
        // draws, moves and closes (the exit waits for the book).
        loadingCursor_ = std::make_unique<BusyCursor>();
        centralWidget()->setEnabled(false);
        menuBar()->setEnabled(false);
    }
    if (loaded) reportLoad(currentBookPath(), *loaded, /*atStart=*/true);
    Panel[0]->setText(QString::fromStdString(currentBookPath()));
}

void frmMain::bookLoaded() {
    // The exit may have taken the book already.
    const std::optional<LoadResult> loaded = session_.FinishLoading();
    loadingCursor_.reset();
    centralWidget()->setEnabled(true);
    menuBar()->setEnabled(true);
    if (loaded) reportLoad(currentBookPath(), *loaded, /*atStart=*/true);
}

void frmMain::Timer1_Timer() {
    const QLocale locale;
    Panel[1]->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    Panel[2]->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

void frmMain::setTextColour(int colour) {
    textColour_ = colour;
    applyTextColour(colour);
}

void frmMain::applyTextColour(int colour) {
    const Rgb rgb = DecodeColour(colour);
    const QColor ink(rgb.red, rgb.green, rgb.blue);
    for (QWidget* box : Text1.all()) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, ink);
        box->setPalette(palette);
    }
}

std::array<QString, 3> frmMain::captions() const {
    return {lblCaption[0]->text(), lblCaption[1]->text(), lblCaption[2]->text()};
}

CustomCaptions frmMain::customCaptions() const {
    const std::array<QString, 3> shown = captions();
    return {shown[0].toStdString(), shown[1].toStdString(), shown[2].toStdString()};
}

void frmMain::setCaptions(const std::array<QString, 3>& captions) {
    for (int i = 0; i < 3; ++i) lblCaption[i]->setText(captions[i]);
    if (auto* add = qobject_cast<frmOptions*>(addWindow_.data())) add->setCaptions(captions);
}

QString frmMain::boxText(Field field) const { return Text1.text(field); }

Entry frmMain::shownEntry() const { return Text1.entry(); }

void frmMain::showEntry(const Entry& entry) { Text1.show(entry); }

void frmMain::clearBoxes() { Text1.clear(); }

int frmMain::selectedRow() const {
    const QModelIndexList rows = List1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void frmMain::clearSelection() { List1->selectionModel()->clear(); }

void frmMain::selectRow(int row) {
    const QModelIndex index = names_->index(row);
    List1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    List1->scrollTo(index);
}

void frmMain::setDialAllowed(bool allowed) {
    dialAllowed_ = allowed;
    refreshDial();
}

void frmMain::refreshDial() {
    cmdDial->setEnabled(dialAllowed_ && static_cast<bool>(services_.later.dialChooser));
}

void frmMain::List1_Click() {
    const int row = selectedRow();
    if (row >= 0) {
        currentEntry_ = book().names().link(row);
        showEntry(book().at(currentEntry_));
    }
    // The phone application needs no modem.
    setDialAllowed(modemActive_ || phoneRoute_);
}

void frmMain::List1_DblClick() {
    if (cmdDial->isEnabled()) cmdDial_Click();
}

void frmMain::cmdDial_Click() {
    if (services_.later.dialChooser) services_.later.dialChooser(*this);
}

void frmMain::cmdPrint_Click() {
    openChild(printingWindow_, [this] { return new Printing(*this); });
}

void frmMain::openChild(QPointer<QWidget>& slot, const std::function<QWidget*()>& make) {
    if (!slot) {
        children_.removeAll(nullptr);  // windows closed since
        slot = make();
        slot->setAttribute(Qt::WA_DeleteOnClose);
        children_.append(slot);
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
}

void frmMain::bookReordered(const std::vector<int>& newIndexOf) {
    if (currentEntry_ >= 0 && currentEntry_ < static_cast<int>(newIndexOf.size()))
        currentEntry_ = newIndexOf[static_cast<std::size_t>(currentEntry_)];
    contactsSync_->bookReordered(newIndexOf);
}

void frmMain::mnucontacts_Click() {
    openChild(contactsWindow_, [this] { return new ContactsServer(*this, *contactsSync_); });
}

void frmMain::cmdAdd_Click() {
    openChild(addWindow_, [this] { return new frmOptions(*this); });
}

void frmMain::cmdFind_Click() {
    // "::": inside a widget, QWidget::find would hide the window's class.
    openChild(findWindow_, [this] { return new ::find(*this); });
}

void frmMain::mnuclipboard_Click() {
    openChild(clipboardWindow_, [this] { return new frmClipboard(*this); });
}

int frmMain::addEntry(const Entry& entry) {
    quietList_ = true;
    currentEntry_ = book().AddEntry(entry);
    clearSelection();
    quietList_ = false;
    return currentEntry_;
}

void frmMain::cmdDelete_Click() {
    const int row = selectedRow();
    quietList_ = true;
    if (row >= 0) {
        currentEntry_ = book().DeleteItem(row);
        clearSelection();
    }
    quietList_ = false;
    clearBoxes();
}

void frmMain::cmdUpdate_Click() {
    const int row = selectedRow();
    if (row < 0) return;
    quietList_ = true;
    currentEntry_ = book().UpdateItem(row, shownEntry());
    clearSelection();
    quietList_ = false;
    clearBoxes();
}

void frmMain::findName(const QString& typed) {
    const int row = book().names().findPrefix(typed.toStdString());
    if (row >= 0) selectRow(row);
    else clearSelection();
}

void frmMain::cmdMail_Click() {
    const QString email = boxText(Field::Email);
    if (email.isEmpty()) {
        dialogs().message(this, windowTitle(), QStringLiteral("Please put in mail address"));
        return;
    }
    services_.desktop.open(mailtoAddress(email));
}

void frmMain::cmdWeb_Click() {
    const QString web = boxText(Field::Web);
    if (web.isEmpty()) {
        dialogs().message(this, windowTitle(), QStringLiteral("Please put in www address"));
        return;
    }
    // Only a web page is opened: a file name or another scheme in the box
    // must not start a program.
    const std::optional<QString> address = webAddress(web);
    if (!address) {
        dialogs().message(this, windowTitle(), QStringLiteral("\"%1\" is not a web address.").arg(web),
                          Dialogs::Icon::Warning);
        return;
    }
    services_.desktop.open(*address, QCoreApplication::applicationDirPath());
}
