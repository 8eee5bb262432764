#include "MFormDeluxe.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QColor kLight(240, 240, 240);
const QColor kDark(128, 128, 128);
constexpr int kPictureCount = 9;

QStyle::StandardPixmap pictureFor(int number) {
    switch (number) {
    case 3: return QStyle::SP_MessageBoxCritical;
    case 4: return QStyle::SP_MessageBoxQuestion;
    case 9: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxInformation;
    }
}
}  // namespace

DeluxeSlot::DeluxeSlot(int index, QWidget* parent)
    : QWidget(parent), index_(index), caption_(new QLabel(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DeluxeSlot::setCaption(const QString& text) {
    caption_->setText(text);
    caption_->adjustSize();
    updateGeometry();
    placeCaption();
}

QSize DeluxeSlot::sizeHint() const {
    QSize text = caption_->sizeHint();
    return {std::max(88, text.width() + 24), std::max(28, text.height() + 12)};
}

void DeluxeSlot::placeCaption() {
    QSize size = caption_->sizeHint();
    int shift = pressed_ ? 1 : 0;
    caption_->setGeometry((width() - size.width()) / 2 + shift, (height() - size.height()) / 2 + shift,
                          size.width(), size.height());
}

void DeluxeSlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int r = width() - 1, b = height() - 1;
    p.setPen(pressed_ ? kDark : kLight);
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(pressed_ ? kLight : kDark);
    p.drawLine(0, b, r, b);
    p.drawLine(r, 0, r, b);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        p.drawRect(3, 3, width() - 7, height() - 7);
    }
}

void DeluxeSlot::resizeEvent(QResizeEvent*) { placeCaption(); }

void DeluxeSlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    placeCaption();
    update();
}

void DeluxeSlot::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    placeCaption();
    update();
    if (rect().contains(event->position().toPoint())) emit clicked(index_);
}

void DeluxeSlot::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: emit clicked(index_); break;
    default: QWidget::keyPressEvent(event);
    }
}

MFormDeluxe::MFormDeluxe(QWidget* parent)
    : QDialog(parent), Label2(new QLabel(this)), Label3(new QLabel(this)), Picture1(new QLabel(this)) {
    setObjectName(QStringLiteral("MFormDeluxe"));
    setModal(true);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Label2->setWordWrap(true);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setMinimumWidth(260);
    Label2->setMaximumWidth(520);
    Label3->setTextFormat(Qt::PlainText);
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);

    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    for (int n = 1; n <= kPictureCount; ++n)
        ImageList1.push_back(style()->standardIcon(pictureFor(n), nullptr, this).pixmap(side, side));

    auto* body = new QHBoxLayout;
    body->addWidget(Picture1, 0, Qt::AlignTop);
    body->addSpacing(12);
    body->addWidget(Label2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (int i = 0; i < 3; ++i) {
        Pic1[i] = new DeluxeSlot(i, this);
        Pic1[i]->setObjectName(QStringLiteral("Pic1_%1").arg(i));
        Label1[i] = Pic1[i]->caption();
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        connect(Pic1[i], &DeluxeSlot::clicked, this, &MFormDeluxe::Pic1_Click);
        buttons->addWidget(Pic1[i]);
    }
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(Label3);
    layout->addLayout(body);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int MFormDeluxe::ask(const QString& text, const QStringList& captions, int picture, const QString& title) {
    setWindowTitle(title);
    Label3->setText(title + QStringLiteral("   "));
    // Texts break their lines with CR, as the Windows box showed them.
    Label2->setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n'));
    for (int i = 0; i < 3; ++i) {
        const QString caption = captions.value(i);
        Pic1[i]->setCaption(caption);
        Pic1[i]->setVisible(!caption.isEmpty());
    }
    const int slot = picture >= 1 && picture <= ImageList1.size() ? picture - 1 : 0;
    Picture1->setPixmap(ImageList1.value(slot));

    adjustSize();
    QScreen* screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen()
                                                                 : QGuiApplication::primaryScreen();
    if (screen) move(screen->availableGeometry().center() - rect().center());
    for (DeluxeSlot* s : Pic1)
        if (!s->isHidden()) { s->setFocus(); break; }

    result_ = lastVisibleSlot();
    exec();
    return result_;
}

int MFormDeluxe::lastVisibleSlot() const {
    for (int i = 2; i >= 0; --i)
        if (!Pic1[i]->isHidden()) return i;
    return 0;
}

void MFormDeluxe::Pic1_Click(int index) {
    result_ = index;
    hide();
    done(QDialog::Accepted);
}

void MFormDeluxe::reject() {
    result_ = lastVisibleSlot();
    QDialog::reject();
}

void MFormDeluxe::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(kDark);
    p.drawRect(0, 0, width() - 1, height() - 1);
}
