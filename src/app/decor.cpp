#include "app/decor.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>

void DrawDecor(QPainter& p)
{
    const QRectF area(QPointF(0, 0), QSizeF(kDecorDesignSize));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient ground(area.topLeft(), area.bottomLeft());
    ground.setColorAt(0.0, QColor(255, 128, 192)); // the panels' colour
    ground.setColorAt(1.0, QColor(58, 28, 108));
    p.fillRect(area, ground);

    // Two pennants crossing behind the name, and the lens it sits in.
    QPen line(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({{30, 20}, {450, 30}, {112, 104}}));
    p.drawPolygon(QPolygonF({{14, 228}, {462, 102}, {150, 150}}));
    QPainterPath lens(QPointF(112, 136));
    lens.quadTo(QPointF(290, 20), QPointF(462, 102));
    lens.quadTo(QPointF(290, 215), QPointF(112, 136));
    p.drawPath(lens);

    // The name: white with a dark rim, so that it stands on every part of
    // the ground.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(66);
    font.setBold(true);
    QPainterPath name;
    name.addText(0, 0, font, QStringLiteral("Kalvimo"));
    const QRectF box = name.boundingRect();
    name.translate(area.center() - box.center() + QPointF(0, 4));
    p.setPen(QPen(QColor(40, 12, 70), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(name);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(name);
    p.restore();
}
