#include "Printing.h"

#include "buttonrow.h"
#include "busycursor.h"
#include "dialogs.h"
#include "frmMain.h"
#include "settings.h"
#include "textboxes.h"
#include "programname.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace {

constexpr SettingKey kReturnKeys[4] = {setting::ReturnAddress1, setting::ReturnAddress2,
                                       setting::ReturnAddress3, setting::ReturnAddress4};

constexpr Qt::TextFlag kWrap = Qt::TextWordWrap;

}  // namespace

// --- WrappingOption ---------------------------------------------------------

WrappingOption::WrappingOption(const QString& caption, int textWidth)
    : QRadioButton(caption), textWidth_(textWidth) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int WrappingOption::indicatorSpace() const {
    return style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this) +
           style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, this);
}

QSize WrappingOption::sizeHint() const {
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, textWidth_, 10000), kWrap, this->text());
    return {indicatorSpace() + textWidth_ + 4, std::max(text.height(), 16) + 4};
}

void WrappingOption::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    QRect indicator = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
    indicator.moveTop((height() - indicator.height()) / 2);
    option.rect = indicator;
    painter.drawPrimitive(QStyle::PE_IndicatorRadioButton, option);
    const QRect textRect = rect().adjusted(indicatorSpace(), 2, 0, -2);
    painter.drawText(textRect, kWrap | Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = textRect;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool WrappingOption::hitButton(const QPoint& pos) const { return rect().contains(pos); }

// --- Printing ---------------------------------------------------------------

Printing::Printing(frmMain& main) : QMainWindow(&main, Qt::Window), main_(main) {
    setObjectName(QStringLiteral("Printing"));
    setWindowTitle(QStringLiteral("Printing Options"));

    mnureturn = menuBar()->addAction(QStringLiteral("&Set Envelope Return Address"));
    mnureturn->setObjectName(QStringLiteral("mnureturn"));
    connect(mnureturn, &QAction::triggered, this, &Printing::mnureturn_Click);

    auto* central = new QWidget;
    Frame1 = new QGroupBox(QStringLiteral("Printing Options"));
    Frame1->setObjectName(QStringLiteral("Frame1"));
    const int width = fontMetrics().averageCharWidth() * 34;
    Option1 = new WrappingOption(QString::fromUtf8(kEnvelopeCaption), width);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new WrappingOption(QString::fromUtf8(kPaperCaption), width);
    Option2->setObjectName(QStringLiteral("Option2"));
    // Both cleared on every load: the user must choose.
    Option1->setAutoExclusive(false);
    Option2->setAutoExclusive(false);
    Option1->setChecked(false);
    Option2->setChecked(false);
    Option1->setAutoExclusive(true);
    Option2->setAutoExclusive(true);
    auto* options = new QVBoxLayout(Frame1);
    options->addWidget(Option1);
    options->addWidget(Option2);

    Command1 = new QPushButton(QStringLiteral("&Ok"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("&Cancel"));
    Command2->setObjectName(QStringLiteral("Command2"));
    connect(Command1, &QPushButton::clicked, this, &Printing::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Printing::Command2_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    setCentralWidget(central);
}

void Printing::Command2_Click() { close(); }

void Printing::mnureturn_Click() {
    if (!returnWindow_) {
        returnWindow_ = new Returnadd(main_, this);
        returnWindow_->setAttribute(Qt::WA_DeleteOnClose);
    }
    returnWindow_->show();
    returnWindow_->raise();
    returnWindow_->activateWindow();
}

ReturnAddress Printing::returnAddress() const {
    if (returnWindow_) return returnWindow_->lines();
    ReturnAddress lines;
    for (int i = 0; i < 4; ++i) lines[static_cast<std::size_t>(i)] = main_.settings().ReadSetting(kReturnKeys[i]);
    return lines;
}

void Printing::Command1_Click() {
    if (Option1->isChecked()) printEnvelope();
    else if (Option2->isChecked()) printPaper();
}

namespace {

constexpr QPageSize::PageSizeId kEnvelopes[] = {QPageSize::Envelope10, QPageSize::EnvelopeDL, QPageSize::EnvelopeC5};

// The envelope the window's caption names (US #10, 4 1/8" x 9 1/2"), else
// DL or C5, whichever the printer offers (a PDF file offers all), laid
// landscape as the envelope's lines run; the printer's default paper when
// it offers none.
void useEnvelopePaper(QPrinter& printer) {
    const QList<QPageSize> offered = printer.outputFormat() == QPrinter::PdfFormat
                                         ? QList<QPageSize>{QPageSize(QPageSize::Envelope10)}
                                         : QPrinterInfo(printer).supportedPageSizes();
    for (const QPageSize::PageSizeId envelope : kEnvelopes)
        for (const QPageSize& size : offered)
            if (size.id() == envelope) {
                printer.setPageSize(size);
                printer.setPageOrientation(QPageLayout::Landscape);
                return;
            }
}

}  // namespace

void Printing::printEnvelope() {
    if (main_.boxText(Field::FirstName).isEmpty()) {
        main_.dialogs().message(this, main_.windowTitle(), QString::fromLatin1(kNothingToPrint));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    useEnvelopePaper(printer);
    Dialogs::PrintChoice choice;
    if (!main_.dialogs().print(this, printer, choice)) return;
    // The desktop's dialog puts a queue's own default paper back (Qt selects
    // it as it lists the queue's sizes): an envelope chosen there stays, any
    // other paper gives way to the envelope again.
    if (std::ranges::find(kEnvelopes, printer.pageLayout().pageSize().id()) == std::end(kEnvelopes))
        useEnvelopePaper(printer);
    std::unique_ptr<LinePrinter> job = main_.printers()(printer);
    PrintEnvelope(*job, returnAddress(), main_.shownEntry());
    finish(*job);
}

void Printing::printPaper() {
    QPrinter printer(QPrinter::HighResolution);
    Dialogs::PrintChoice choice;
    choice.offerSelection = true;
    if (!main_.dialogs().print(this, printer, choice)) return;
    if (choice.selectionChosen) {
        if (main_.boxText(Field::FirstName).isEmpty()) {
            main_.dialogs().message(this, main_.windowTitle(), QString::fromLatin1(kNothingToPrint));
            return;
        }
        std::unique_ptr<LinePrinter> job = main_.printers()(printer);
        PrintSheet(*job, main_.shownEntry(), main_.customCaptions());
        finish(*job);
        return;
    }
    std::unique_ptr<LinePrinter> job = main_.printers()(printer);
    BusyCursor busy;
    main_.bookReordered(PrintAllEntries(*job, main_.book(), main_.customCaptions()));
    finish(*job);
}

void Printing::finish(LinePrinter& job) {
    const Status sent = job.endJob();
    if (!sent.ok()) {
        // The window stays open to try again; the reason goes to the log.
        std::fprintf(stderr, "%s: nothing was printed: %s\n", programName(), sent.text().c_str());
        return;
    }
    main_.List1->setFocus();
    close();
}

// --- Returnadd --------------------------------------------------------------

Returnadd::Returnadd(frmMain& main, QWidget* parent) : QDialog(parent), main_(main) {
    setObjectName(QStringLiteral("Returnadd"));
    setWindowTitle(QStringLiteral("Return Address"));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        QLineEdit* box = new QLineEdit;
        box->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        // The lines go into ADDRESS.INI, which holds Windows-1252 only.
        box->setValidator(new Cp1252Validator(box));
        box->setText(QString::fromStdString(main_.settings().ReadSetting(kReturnKeys[i])));
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 40);
        Text[static_cast<std::size_t>(i)] = box;
        layout->addWidget(box);
    }
    cmdOK = namedButton(QStringLiteral("&OK"), QStringLiteral("cmdOK"), this);
    cmdOK->setDefault(true);
    cmdCancel = namedButton(QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"), this);
    connect(cmdOK, &QPushButton::clicked, this, &Returnadd::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &Returnadd::cmdCancel_Click);
    layout->addLayout(buttonRow({cmdOK, cmdCancel}));
}

ReturnAddress Returnadd::lines() const {
    ReturnAddress out;
    for (std::size_t i = 0; i < 4; ++i) out[i] = Text[i]->text().toStdString();
    return out;
}

void Returnadd::cmdOK_Click() {
    const ReturnAddress values = lines();
    for (int i = 0; i < 4; ++i) main_.settings().WriteSetting(kReturnKeys[i], values[static_cast<std::size_t>(i)]);
    close();
}

void Returnadd::cmdCancel_Click() { close(); }
