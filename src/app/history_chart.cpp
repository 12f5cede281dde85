#include "app/history_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/figure_text.h"

using namespace kalvimo;

namespace {

const QColor kSpreadColor(0x6f, 0x9c, 0xdc);
const QColor kBestColor(0xd0, 0x20, 0x20);
const QColor kBarColor(0x3a, 0x8a, 0x3a);
const QColor kGridColor(0xe4, 0xe4, 0xe4);
const QColor kAxisColor(0x40, 0x40, 0x40);

// The margins around the two charts.
constexpr double kLeft = 64, kRight = 16, kTop = 30, kAxisBelow = 36, kGap = 26;

struct Areas {
    QRectF percent, points;
};

Areas AreasOf(QSizeF size)
{
    const double width = std::max(10.0, size.width() - kLeft - kRight);
    const double free = std::max(20.0, size.height() - kTop - 2 * kAxisBelow - kGap);
    const double upper = std::floor(free * 0.62);
    const QRectF percent(kLeft, kTop, width, upper);
    const QRectF points(kLeft, percent.bottom() + kAxisBelow + kGap, width, free - upper);
    return {percent, points};
}

// The percentages shown from low to high: a single value gets half a
// percent either way, and every range a margin of 4 % at both ends.
void Widen(double& low, double& high)
{
    if (high - low < 1e-9) {
        low -= 0.5;
        high += 0.5;
    }
    const double pad = (high - low) * 0.04;
    low -= pad;
    high += pad;
}

// A step of 1, 2 or 5 times a power of ten that divides range into at most
// about ticks parts.
double NiceStep(double range, int ticks)
{
    if (!(range > 0))
        return 1;
    const double raw = range / std::max(ticks, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    return 10 * power;
}

// A number with a decimal comma and as many places as the step needs.
QString TickText(double v, double step)
{
    const int places = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    QString text = QString::number(v, 'f', places);
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Ticks from the first multiple of step at or above low up to high.
std::vector<double> Ticks(double low, double high, double step)
{
    std::vector<double> ticks;
    for (double t = std::ceil(low / step - 1e-9) * step; t <= high + step * 1e-9 && ticks.size() < 100; t += step)
        ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
    return ticks;
}

// The box of a tick's label centred under x, moved left where it would
// pass the drawing's right edge.
QRectF LabelBox(double x, double top, double width, double right)
{
    const double left = std::min(x - width / 2, right - width - 2);
    return QRectF(left, top, width, 14);
}

void DrawFrame(ChartDrawing& d, const QRectF& area) { d.AddRect(area, QColor(), kAxisColor); }

} // namespace

ChartDrawing HistoryDrawing(const std::vector<HistoryPoint>& history, int32_t first, int32_t last, QSizeF size)
{
    ChartDrawing d;
    d.size = size;
    d.AddRect(QRectF(QPointF(0, 0), size), Qt::white);
    const Areas areas = AreasOf(size);
    const QRectF& pa = areas.percent;
    const QRectF& qa = areas.points;
    // Titles and the legend.
    d.AddText(QRectF(4, 4, kLeft + 100, 20), QStringLiteral("Muon-%"), Qt::AlignLeft | Qt::AlignVCenter);
    const double legendRight = pa.right();
    d.AddLine(QLineF(legendRight - 300, 14, legendRight - 300, 22), kSpreadColor, 2);
    d.AddText(QRectF(legendRight - 294, 4, 170, 20), QStringLiteral("Muon-% je Result"),
              Qt::AlignLeft | Qt::AlignVCenter);
    d.AddLine(QLineF(legendRight - 124, 18, legendRight - 108, 18), kBestColor, 2);
    d.AddText(QRectF(legendRight - 104, 4, 104, 20), QStringLiteral("Bestes bisher"), Qt::AlignLeft | Qt::AlignVCenter);
    d.AddText(QRectF(pa.left(), pa.bottom() + 18, pa.width(), 18), QStringLiteral("Position"),
              Qt::AlignHCenter | Qt::AlignVCenter);
    d.AddText(QRectF(4, qa.top() - kGap + 2, kLeft + 100, 20), QStringLiteral("Anzahl"),
              Qt::AlignLeft | Qt::AlignVCenter);
    d.AddText(QRectF(qa.left(), qa.bottom() + 18, qa.width(), 18), QStringLiteral("Punkte (Mpts)"),
              Qt::AlignHCenter | Qt::AlignVCenter);

    const auto n = static_cast<int32_t>(history.size());
    first = std::clamp(first, 1, std::max(n, 1));
    last = std::clamp(last, first, std::max(n, 1));
    if (n == 0) {
        DrawFrame(d, pa);
        DrawFrame(d, qa);
        d.AddText(pa, QStringLiteral("Keine Results"), Qt::AlignCenter, kAxisColor);
        return d;
    }
    const std::vector<HistoryPoint> shown(history.begin() + (first - 1), history.begin() + last);
    const auto columns = ReduceHistory(shown, static_cast<int32_t>(std::floor(pa.width())));
    double low = columns.front().Min, high = columns.front().Max;
    for (const HistoryColumn& c : columns) {
        low = std::min({low, c.Min, c.Best});
        high = std::max({high, c.Max, c.Best});
    }
    Widen(low, high);
    const auto yOf = [&](double v) { return pa.bottom() - (v - low) / (high - low) * pa.height(); };
    // Grid and axis labels of the percentages.
    const double yStep = NiceStep(high - low, std::max(2, static_cast<int>(pa.height() / 40)));
    for (const double t : Ticks(low, high, yStep)) {
        const double y = yOf(t);
        d.AddLine(QLineF(pa.left(), y, pa.right(), y), kGridColor);
        d.AddText(QRectF(0, y - 9, kLeft - 6, 18), TickText(t, yStep), Qt::AlignRight | Qt::AlignVCenter);
    }
    // Positions along the x axis.
    const double span = last - first + 1;
    const auto xOfPosition = [&](double position) { return pa.left() + (position - first + 0.5) / span * pa.width(); };
    const double xStep = std::max(1.0, NiceStep(span, std::max(2, static_cast<int>(pa.width() / 90))));
    for (const double t : Ticks(first, last, xStep)) {
        const double x = xOfPosition(t);
        d.AddLine(QLineF(x, pa.bottom(), x, pa.bottom() + 4), kAxisColor);
        d.AddText(LabelBox(x, pa.bottom() + 4, 90, size.width()), WholeText(static_cast<int64_t>(t)), Qt::AlignCenter);
    }
    // Each column from its lowest to its highest percentage, and the best so far.
    const auto k = static_cast<double>(columns.size());
    QPolygonF best;
    for (size_t c = 0; c < columns.size(); ++c) {
        const double x = pa.left() + (static_cast<double>(c) + 0.5) * pa.width() / k;
        const double top = yOf(columns[c].Max), bottom = yOf(columns[c].Min);
        d.AddLine(QLineF(x, bottom + 0.5, x, std::min(top, bottom) - 0.5), kSpreadColor, 1);
        best << QPointF(x, yOf(columns[c].Best));
    }
    d.AddPolyline(best, kBestColor, 1.5);
    DrawFrame(d, pa);

    // The points of the results shown, in up to 40 bins of whole tenths.
    int32_t minPoints = shown.front().Points, maxPoints = shown.front().Points;
    for (const HistoryPoint& p : shown) {
        minPoints = std::min(minPoints, p.Points);
        maxPoints = std::max(maxPoints, p.Points);
    }
    const int64_t values = static_cast<int64_t>(maxPoints) - minPoints + 1;
    const int64_t binWidth = (values + 39) / 40;
    const int64_t bins = (values + binWidth - 1) / binWidth;
    std::vector<int64_t> counts(static_cast<size_t>(bins), 0);
    for (const HistoryPoint& p : shown)
        ++counts[static_cast<size_t>((p.Points - minPoints) / binWidth)];
    const int64_t most = *std::max_element(counts.begin(), counts.end());
    const double lowTenths = minPoints, highTenths = static_cast<double>(minPoints + bins * binWidth);
    const auto xOfTenths = [&](double t) {
        return qa.left() + (t - lowTenths) / (highTenths - lowTenths) * qa.width();
    };
    const double countStep =
        std::max(1.0, NiceStep(static_cast<double>(most), std::max(2, static_cast<int>(qa.height() / 30))));
    for (const double t : Ticks(0, static_cast<double>(most), countStep)) {
        const double y = qa.bottom() - t / static_cast<double>(most) * qa.height();
        d.AddLine(QLineF(qa.left(), y, qa.right(), y), kGridColor);
        d.AddText(QRectF(0, y - 9, kLeft - 6, 18), WholeText(static_cast<int64_t>(t)),
                  Qt::AlignRight | Qt::AlignVCenter);
    }
    for (size_t b = 0; b < counts.size(); ++b) {
        const double x0 = xOfTenths(lowTenths + static_cast<double>(b) * static_cast<double>(binWidth));
        const double x1 = xOfTenths(lowTenths + static_cast<double>(b + 1) * static_cast<double>(binWidth));
        const double h = static_cast<double>(counts[b]) / static_cast<double>(most) * qa.height();
        if (h > 0)
            d.AddRect(QRectF(x0 + 0.5, qa.bottom() - h, std::max(1.0, x1 - x0 - 1), h), kBarColor);
    }
    const double mptsStep = NiceStep((highTenths - lowTenths) / 10.0, std::max(2, static_cast<int>(qa.width() / 70)));
    for (const double t : Ticks(lowTenths / 10.0, highTenths / 10.0, mptsStep)) {
        const double x = xOfTenths(t * 10.0);
        d.AddLine(QLineF(x, qa.bottom(), x, qa.bottom() + 4), kAxisColor);
        d.AddText(LabelBox(x, qa.bottom() + 4, 80, size.width()), TickText(t, mptsStep), Qt::AlignCenter);
    }
    DrawFrame(d, qa);
    return d;
}

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumSize(320, 240);
}

void HistoryChart::SetHistory(std::vector<HistoryPoint> history)
{
    history_ = std::move(history);
    const auto n = static_cast<int32_t>(history_.size());
    if (n == 0) {
        first_ = last_ = 0;
    } else if (first_ < 1 || last_ > n || last_ < first_) {
        first_ = 1;
        last_ = n;
    }
    SetHover(0);
    Rebuild();
}

void HistoryChart::ZoomTo(int32_t first, int32_t last)
{
    const auto n = static_cast<int32_t>(history_.size());
    if (n == 0)
        return;
    first_ = std::clamp(first, 1, n);
    last_ = std::clamp(last, first_, n);
    Rebuild();
}

void HistoryChart::ResetZoom() { ZoomTo(1, static_cast<int32_t>(history_.size())); }

QRectF HistoryChart::PercentArea() const { return AreasOf(QSizeF(size())).percent; }

void HistoryChart::Rebuild()
{
    drawing_ = HistoryDrawing(history_, first_, last_, QSizeF(size()));
    update();
}

double HistoryChart::PositionOfX(double x) const
{
    const QRectF pa = PercentArea();
    const double span = last_ - first_ + 1;
    return first_ + (x - pa.left()) / pa.width() * span;
}

int32_t HistoryChart::PositionAt(QPointF point) const
{
    const QRectF pa = PercentArea();
    if (history_.empty() || !pa.contains(point))
        return 0;
    // The results of the pixel column under the point; of those the one
    // whose percentage is nearest to the point's height.
    const auto n = static_cast<int64_t>(last_ - first_ + 1);
    const auto columns = std::min<int64_t>(n, static_cast<int64_t>(std::floor(pa.width())));
    const auto c = std::clamp<int64_t>(
        static_cast<int64_t>((point.x() - pa.left()) / pa.width() * static_cast<double>(columns)), 0, columns - 1);
    const int64_t from = first_ + c * n / columns;
    const int64_t to = first_ + (c + 1) * n / columns - 1;
    double low = history_[static_cast<size_t>(first_ - 1)].Percent, high = low;
    for (int32_t k = first_; k <= last_; ++k) {
        low = std::min({low, history_[static_cast<size_t>(k - 1)].Percent, history_[static_cast<size_t>(k - 1)].Best});
        high =
            std::max({high, history_[static_cast<size_t>(k - 1)].Percent, history_[static_cast<size_t>(k - 1)].Best});
    }
    Widen(low, high);
    const double value = low + (pa.bottom() - point.y()) / pa.height() * (high - low);
    int64_t nearest = from;
    for (int64_t k = from; k <= to; ++k)
        if (std::abs(history_[static_cast<size_t>(k - 1)].Percent - value) <
            std::abs(history_[static_cast<size_t>(nearest - 1)].Percent - value))
            nearest = k;
    return static_cast<int32_t>(nearest);
}

void HistoryChart::SetHover(int32_t position)
{
    QString text;
    if (position > 0 && position <= static_cast<int32_t>(history_.size())) {
        const HistoryPoint& p = history_[static_cast<size_t>(position - 1)];
        text = QStringLiteral("Nr. %1: %2 % · %3 Mpts")
                   .arg(WholeText(p.Position), BestText(p.Percent), TenthsText(p.Points));
    }
    hoverPosition_ = text.isEmpty() ? 0 : position;
    if (text == hoverText_)
        return;
    hoverText_ = text;
    update();
    emit HoverChanged(hoverText_);
}

void HistoryChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintChart(painter, drawing_);
    const QRectF pa = PercentArea();
    if (dragging_) {
        const double a = std::clamp(std::min(dragFrom_, dragTo_), pa.left(), pa.right());
        const double b = std::clamp(std::max(dragFrom_, dragTo_), pa.left(), pa.right());
        painter.fillRect(QRectF(a, pa.top(), b - a, pa.height()), QColor(0x1f, 0x5f, 0xbf, 50));
    }
    if (hoverPosition_ > 0 && hoverPosition_ >= first_ && hoverPosition_ <= last_) {
        const double span = last_ - first_ + 1;
        const double x = pa.left() + (hoverPosition_ - first_ + 0.5) / span * pa.width();
        painter.setPen(QPen(QColor(0, 0, 0, 120), 1, Qt::DashLine));
        painter.drawLine(QPointF(x, pa.top()), QPointF(x, pa.bottom()));
    }
}

void HistoryChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Rebuild();
}

void HistoryChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && PercentArea().contains(event->position())) {
        dragging_ = true;
        dragFrom_ = dragTo_ = event->position().x();
    }
}

void HistoryChart::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) {
        dragTo_ = event->position().x();
        update();
    }
    SetHover(PositionAt(event->position()));
}

void HistoryChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    dragTo_ = event->position().x();
    update();
    if (std::abs(dragTo_ - dragFrom_) < 4)
        return;
    const auto a = static_cast<int32_t>(std::floor(PositionOfX(std::min(dragFrom_, dragTo_))));
    const auto b = static_cast<int32_t>(std::floor(PositionOfX(std::max(dragFrom_, dragTo_))));
    if (b > a)
        ZoomTo(a, b);
}

void HistoryChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ResetZoom();
}

void HistoryChart::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    SetHover(0);
}
