#include "toolbarimages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace {

const QColor kInk(31, 58, 138);
const QColor kAccent(91, 127, 214);
const QColor kRed(176, 40, 40);
constexpr int kSide = 24;

using Drawing = std::function<void(QPainter&)>;

QPen pen(const QColor& colour, double width = 2.0) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void sheet(QPainter& p) {
    p.setPen(pen(kInk, 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5, 3, 12, 17), 1.5, 1.5);
}

const std::map<QString, std::pair<const char*, Drawing>>& drawings() {
    static const std::map<QString, std::pair<const char*, Drawing>> table = {
        {"keyBrowse", {"list-add", [](QPainter& p) {
             sheet(p);
             p.setPen(pen(kAccent, 2.5));
             p.drawLine(QPointF(17, 13), QPointF(17, 21));
             p.drawLine(QPointF(13, 17), QPointF(21, 17));
         }}},
        {"keyDelete", {"list-remove", [](QPainter& p) {
             sheet(p);
             p.setPen(pen(kRed, 2.5));
             p.drawLine(QPointF(13, 13), QPointF(21, 21));
             p.drawLine(QPointF(21, 13), QPointF(13, 21));
         }}},
        {"keyRename", {"edit-rename", [](QPainter& p) {
             p.setPen(pen(kInk, 1.5));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(2.5, 7.5, 19, 9));
             p.setPen(pen(kAccent, 1.5));
             p.drawLine(QPointF(5, 12), QPointF(12, 12));
             p.setPen(pen(kInk, 1.5));
             p.drawLine(QPointF(15, 4), QPointF(15, 20));
             p.drawLine(QPointF(13, 4), QPointF(17, 4));
             p.drawLine(QPointF(13, 20), QPointF(17, 20));
         }}},
        {"keyChange", {"view-refresh", [](QPainter& p) {
             p.setPen(pen(kAccent, 2.5));
             p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 280 * 16);
             QPainterPath head;
             head.moveTo(20, 3);
             head.lineTo(21, 10);
             head.lineTo(14, 9);
             p.setPen(Qt::NoPen);
             p.setBrush(kAccent);
             p.drawPath(head);
         }}},
        {"hotkey", {"", [](QPainter& p) {
             p.setPen(pen(kInk, 1.5));
             p.setBrush(Qt::white);
             p.drawRoundedRect(QRectF(3, 5, 18, 15), 3, 3);
             p.setPen(pen(QColor(40, 140, 60), 2.5));
             p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 9)}));
         }}},
        {"keyStart", {"system-run", [](QPainter& p) {
             p.setPen(pen(kInk, 1.5));
             p.setBrush(kAccent);
             p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(19, 12), QPointF(7, 20)}));
         }}},
        {"keyHelp", {"call-start", [](QPainter& p) {
             // A telephone handset.
             QPainterPath handset;
             handset.moveTo(5, 4);
             handset.cubicTo(2, 8, 8, 19, 19, 20);
             handset.lineTo(21, 16);
             handset.lineTo(16.5, 13.5);
             handset.lineTo(14.5, 15.5);
             handset.cubicTo(11.5, 14, 10, 12.5, 8.5, 9.5);
             handset.lineTo(10.5, 7.5);
             handset.lineTo(8, 3);
             handset.closeSubpath();
             p.setPen(pen(kInk, 1.2));
             p.setBrush(kAccent);
             p.drawPath(handset);
         }}},
        {"cdrom", {"media-optical", [](QPainter& p) {
             p.setPen(pen(kInk, 1.5));
             p.setBrush(QColor(220, 226, 240));
             p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
             p.setPen(pen(kAccent, 1.2));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(5, 5, 14, 14), 100 * 16, 70 * 16);
         }}},
        {"Internet", {"preferences-system-time", [](QPainter& p) {
             p.setPen(pen(kInk, 1.5));
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
             p.setPen(pen(kAccent, 2));
             p.drawLine(QPointF(12, 12), QPointF(12, 6));
             p.drawLine(QPointF(12, 12), QPointF(16.5, 14.5));
         }}},
        {"prohelp", {"help-contents", [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kAccent);
             p.drawEllipse(QPointF(12, 12), 10, 10);
             QFont font = p.font();
             font.setBold(true);
             font.setPixelSize(15);
             p.setFont(font);
             p.setPen(Qt::white);
             p.drawText(QRectF(0, 0, kSide, kSide), Qt::AlignCenter, QStringLiteral("?"));
         }}},
        {"printing", {"document-print", [](QPainter& p) {
             p.setPen(pen(kInk, 1.5));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(7, 3, 10, 7));
             p.setBrush(kAccent);
             p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
             p.setBrush(Qt::white);
             p.drawRect(QRectF(7, 14, 10, 7));
         }}},
        {"keyexit", {"go-down", [](QPainter& p) {
             p.setPen(pen(kInk, 1.5));
             p.setBrush(QColor(220, 226, 240));
             p.drawRect(QRectF(3, 17, 18, 4));
             p.setPen(pen(kAccent, 2.5));
             p.drawLine(QPointF(12, 3), QPointF(12, 13));
             p.drawPolyline(QPolygonF({QPointF(8, 9.5), QPointF(12, 13.5), QPointF(16, 9.5)}));
         }}},
    };
    return table;
}

}  // namespace

QIcon toolbarImage(const QString& key) {
    const auto& table = drawings();
    auto found = table.find(key);
    if (found == table.end()) return {};
    QPixmap picture(kSide * 2, kSide * 2);
    picture.setDevicePixelRatio(2.0);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        found->second.second(p);
    }
    QIcon own(picture);
    const QString theme = QString::fromLatin1(found->second.first);
    return theme.isEmpty() ? own : QIcon::fromTheme(theme, own);
}
