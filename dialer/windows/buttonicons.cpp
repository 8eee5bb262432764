#include "buttonicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 64;  // drawn at 64 px; Qt scales it down crisply

void drawPicture(QPainter& p, ButtonPicture picture) {
    const QColor ink(0x1f, 0x4e, 0x79);
    QPen pen(ink, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (picture) {
    case ButtonPicture::Add:
        p.setPen(QPen(QColor(0x2e, 0x8b, 0x3e), 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(32, 12, 32, 52);
        p.drawLine(12, 32, 52, 32);
        break;
    case ButtonPicture::Delete:
        p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(16, 16, 48, 48);
        p.drawLine(48, 16, 16, 48);
        break;
    case ButtonPicture::Dial: {
        QPainterPath handset;
        handset.moveTo(18, 10);
        handset.cubicTo(10, 14, 8, 24, 16, 36);
        handset.cubicTo(24, 48, 36, 56, 46, 54);
        handset.lineTo(54, 46);
        handset.lineTo(44, 36);
        handset.lineTo(38, 42);
        handset.cubicTo(32, 40, 24, 32, 22, 26);
        handset.lineTo(28, 20);
        handset.lineTo(18, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(handset);
        break;
    }
    case ButtonPicture::Find:
        p.drawEllipse(QPointF(27, 27), 15, 15);
        p.setPen(QPen(ink, 9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(38, 38, 54, 54);
        break;
    case ButtonPicture::Print:
        p.drawRect(20, 8, 24, 16);
        p.setBrush(QColor(0xd6, 0xe4, 0xf0));
        p.drawRoundedRect(8, 24, 48, 22, 4, 4);
        p.setBrush(Qt::white);
        p.drawRect(20, 38, 24, 18);
        break;
    case ButtonPicture::Update:
        p.setPen(QPen(QColor(0x2e, 0x8b, 0x3e), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygon({QPoint(12, 34), QPoint(26, 48), QPoint(52, 16)}));
        break;
    case ButtonPicture::Hide:
        p.drawRoundedRect(8, 10, 48, 34, 4, 4);
        p.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygon({QPoint(22, 46), QPoint(32, 56), QPoint(42, 46)}));
        break;
    case ButtonPicture::Exit:
        p.drawRect(12, 8, 28, 48);
        p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(28, 32, 56, 32);
        p.drawPolyline(QPolygon({QPoint(46, 22), QPoint(56, 32), QPoint(46, 42)}));
        break;
    case ButtonPicture::Mail:
        p.drawRect(8, 16, 48, 32);
        p.drawPolyline(QPolygon({QPoint(8, 16), QPoint(32, 36), QPoint(56, 16)}));
        break;
    case ButtonPicture::Web:
        p.drawEllipse(QPointF(32, 32), 23, 23);
        p.drawEllipse(QPointF(32, 32), 10, 23);
        p.drawLine(9, 32, 55, 32);
        break;
    }
}

}  // namespace

QIcon buttonIcon(ButtonPicture picture) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawPicture(painter, picture);
    painter.end();
    return QIcon(pixmap);
}
