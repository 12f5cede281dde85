#include "app/chart_drawing.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

QFont ChartFont(double pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(pixels));
    return font;
}

QString Number(double v) { return QString::number(v, 'f', 2); }

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

QString ColorText(const QColor& c) { return c.isValid() ? c.name(QColor::HexRgb) : QStringLiteral("none"); }

} // namespace

void ChartDrawing::AddRect(const QRectF& r, const QColor& fillColor, const QColor& strokeColor)
{
    ChartShape s;
    s.kind = ChartShape::Kind::Rect;
    s.rect = r;
    s.fill = fillColor;
    s.stroke = strokeColor;
    shapes.push_back(s);
}

void ChartDrawing::AddLine(const QLineF& l, const QColor& color, double lineWidth)
{
    ChartShape s;
    s.kind = ChartShape::Kind::Line;
    s.line = l;
    s.stroke = color;
    s.width = lineWidth;
    shapes.push_back(s);
}

void ChartDrawing::AddPolyline(const QPolygonF& p, const QColor& color, double lineWidth)
{
    ChartShape s;
    s.kind = ChartShape::Kind::Polyline;
    s.points = p;
    s.stroke = color;
    s.width = lineWidth;
    shapes.push_back(s);
}

void ChartDrawing::AddText(const QRectF& box, const QString& text, int align, const QColor& color)
{
    ChartShape s;
    s.kind = ChartShape::Kind::Text;
    s.rect = box;
    s.text = text;
    s.align = align;
    s.stroke = color;
    shapes.push_back(s);
}

void PaintChart(QPainter& painter, const ChartDrawing& drawing)
{
    painter.save();
    painter.setFont(ChartFont(drawing.fontPixels));
    for (const ChartShape& s : drawing.shapes) {
        switch (s.kind) {
        case ChartShape::Kind::Rect:
            painter.setPen(s.stroke.isValid() ? QPen(s.stroke, s.width) : QPen(Qt::NoPen));
            painter.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(s.rect);
            break;
        case ChartShape::Kind::Line:
            painter.setPen(QPen(s.stroke, s.width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(s.line);
            break;
        case ChartShape::Kind::Polyline:
            painter.setPen(QPen(s.stroke, s.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(s.points);
            break;
        case ChartShape::Kind::Text:
            painter.setPen(s.stroke);
            painter.drawText(s.rect, s.align, s.text);
            break;
        }
    }
    painter.restore();
}

QByteArray ChartSvg(const ChartDrawing& drawing)
{
    QString out;
    const QString w = Number(drawing.size.width()), h = Number(drawing.size.height());
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"%3\">\n")
               .arg(w, h, Number(drawing.fontPixels));
    for (const ChartShape& s : drawing.shapes) {
        switch (s.kind) {
        case ChartShape::Kind::Rect:
            out += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" stroke=\"%6\"/>\n")
                       .arg(Number(s.rect.x()), Number(s.rect.y()), Number(s.rect.width()), Number(s.rect.height()),
                            ColorText(s.fill), ColorText(s.stroke));
            break;
        case ChartShape::Kind::Line:
            out += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/>\n")
                       .arg(Number(s.line.x1()), Number(s.line.y1()), Number(s.line.x2()), Number(s.line.y2()),
                            ColorText(s.stroke), Number(s.width));
            break;
        case ChartShape::Kind::Polyline: {
            QString points;
            for (const QPointF& p : s.points)
                points += (points.isEmpty() ? QString() : QStringLiteral(" ")) + Number(p.x()) + QLatin1Char(',') +
                          Number(p.y());
            out += QStringLiteral("<polyline points=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"%3\" "
                                  "stroke-linejoin=\"round\"/>\n")
                       .arg(points, ColorText(s.stroke), Number(s.width));
            break;
        }
        case ChartShape::Kind::Text: {
            // SVG aligns a text at a point: the point of its box that the
            // alignment names, its baseline a third of a line below the middle.
            QString anchor = QStringLiteral("start");
            double x = s.rect.left();
            if (s.align & Qt::AlignRight) {
                anchor = QStringLiteral("end");
                x = s.rect.right();
            } else if (s.align & Qt::AlignHCenter) {
                anchor = QStringLiteral("middle");
                x = s.rect.center().x();
            }
            double y = s.rect.center().y() + drawing.fontPixels / 3.0;
            if (s.align & Qt::AlignTop)
                y = s.rect.top() + drawing.fontPixels;
            else if (s.align & Qt::AlignBottom)
                y = s.rect.bottom() - drawing.fontPixels / 4.0;
            out += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"%3\" fill=\"%4\">%5</text>\n")
                       .arg(Number(x), Number(y), anchor, ColorText(s.stroke), Escaped(s.text));
            break;
        }
        }
    }
    out += QStringLiteral("</svg>\n");
    return out.toUtf8();
}

QByteArray ChartPng(const ChartDrawing& drawing, double pixelRatio)
{
    const QSize pixels = (drawing.size * pixelRatio).toSize();
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        PaintChart(painter, drawing);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
