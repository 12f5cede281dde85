#pragma once
// A chart as a list of plain shapes (rectangles, lines, polylines, texts),
// made once and then painted on the screen, into a PNG or written as SVG,
// so that a saved chart is exactly the one shown.
#include <QByteArray>
#include <QColor>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

struct ChartShape {
    enum class Kind { Rect, Line, Polyline, Text };
    Kind kind = Kind::Rect;
    QRectF rect;      // Rect; the box a Text is aligned in
    QLineF line;      // Line
    QPolygonF points; // Polyline
    QColor fill;      // Rect: inside (invalid: none)
    QColor stroke;    // Rect's edge (invalid: none), Line, Polyline, Text
    double width = 1.0;
    QString text;
    int align = 0; // Qt::Alignment of a Text in its rect
};

struct ChartDrawing {
    QSizeF size;
    double fontPixels = 11.0;
    std::vector<ChartShape> shapes;

    void AddRect(const QRectF& r, const QColor& fill, const QColor& stroke = QColor());
    void AddLine(const QLineF& l, const QColor& color, double width = 1.0);
    void AddPolyline(const QPolygonF& p, const QColor& color, double width = 1.0);
    void AddText(const QRectF& box, const QString& text, int align, const QColor& color = Qt::black);
};

// Paints the drawing with its top left corner at the painter's origin.
void PaintChart(QPainter& painter, const ChartDrawing& drawing);
// The drawing as an SVG document (UTF-8, one element per shape).
QByteArray ChartSvg(const ChartDrawing& drawing);
// The drawing as a PNG image at the pixel ratio given.
QByteArray ChartPng(const ChartDrawing& drawing, double pixelRatio);
