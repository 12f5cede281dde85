#pragma once
// The chart tab of a results window: the percentage of every result over
// its position in the file (per pixel column the lowest to the highest as a
// vertical line), the best percentage so far as a line, and below it a
// histogram of the points. Dragging across the upper chart zooms to those
// positions, a double-click shows all again; the result under the mouse is
// named in HoverText.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "app/chart_drawing.h"
#include "core/results/history.h"

// The chart of a history between positions first..last (1-based, within
// the history) at a size, in logical pixels.
ChartDrawing HistoryDrawing(const std::vector<kalvimo::HistoryPoint>& history, int32_t first, int32_t last,
                            QSizeF size);

class HistoryChart : public QWidget {
    Q_OBJECT
public:
    explicit HistoryChart(QWidget* parent);

    // The results to show; a zoom that still fits is kept.
    void SetHistory(std::vector<kalvimo::HistoryPoint> history);
    // The positions shown (1-based); 0, 0 without results.
    int32_t ZoomFirst() const { return first_; }
    int32_t ZoomLast() const { return last_; }
    void ZoomTo(int32_t first, int32_t last);
    void ResetZoom();
    // The chart as it is drawn now.
    const ChartDrawing& Drawing() const { return drawing_; }
    // What the mouse rests on: "Nr. 1234: 12,345678 % · 1,2 Mpts", empty
    // when it is not over the upper chart.
    QString HoverText() const { return hoverText_; }
    // The result nearest to the point of the widget, as HoverText names it;
    // 0 when the point is not over the upper chart.
    int32_t PositionAt(QPointF point) const;
    // The area of the upper chart in the widget.
    QRectF PercentArea() const;

signals:
    void HoverChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Rebuild();
    void SetHover(int32_t position);
    // The position at x over the upper chart, within the zoom.
    double PositionOfX(double x) const;

    std::vector<kalvimo::HistoryPoint> history_;
    int32_t first_ = 0, last_ = 0;
    ChartDrawing drawing_;
    QString hoverText_;
    int32_t hoverPosition_ = 0;
    bool dragging_ = false;
    double dragFrom_ = 0, dragTo_ = 0;
};
