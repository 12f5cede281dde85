#include "toolkit/painted.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "toolkit/colors.h"
#include "toolkit/dispatch.h"

namespace tk {

namespace {
const QColor kShadow(128, 128, 128);
const QColor kHighlight(255, 255, 255);
} // namespace

Panel::Panel(QWidget* parent, int left, int top, int width, int height, const QString& caption, int32_t color)
    : QWidget(parent), caption_(caption), color_(color)
{
    setGeometry(left, top, width, height);
}

void Panel::SetColor(int32_t color)
{
    color_ = color;
    update();
}

void Panel::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, FromWinColor(color_));
    p.setPen(kHighlight);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(kShadow);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    if (!caption_.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(r, Qt::AlignCenter, caption_);
    }
}

void Panel::mousePressEvent(QMouseEvent* event)
{
    if (!movesWindow_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    QWidget* form = window();
    QWindow* handle = form->windowHandle();
    if (handle && handle->startSystemMove()) {
        // The window manager follows the mouse; every move it makes until the
        // next click anywhere in the program is the user's.
        systemMove_ = true;
        form->installEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
        return;
    }
    following_ = true;
    pressedAt_ = event->globalPosition().toPoint();
    windowAt_ = form->pos();
}

void Panel::mouseMoveEvent(QMouseEvent* event)
{
    if (!following_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    window()->move(windowAt_ + event->globalPosition().toPoint() - pressedAt_);
}

void Panel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!following_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    following_ = false;
    window()->move(windowAt_ + event->globalPosition().toPoint() - pressedAt_);
    if (window()->pos() != windowAt_ && OnWindowMoved)
        Dispatch(OnWindowMoved);
}

bool Panel::eventFilter(QObject* watched, QEvent* event)
{
    if (systemMove_) {
        if (watched == window() && event->type() == QEvent::Move) {
            if (OnWindowMoved)
                Dispatch(OnWindowMoved);
        } else if (event->type() == QEvent::MouseButtonPress ||
                   event->type() == QEvent::NonClientAreaMouseButtonPress) {
            EndSystemMove();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Panel::EndSystemMove()
{
    systemMove_ = false;
    window()->removeEventFilter(this);
    QCoreApplication::instance()->removeEventFilter(this);
}

Bevel::Bevel(QWidget* parent, int left, int top, int width, int height) : QWidget(parent)
{
    setGeometry(left, top, width, height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    if (r.width() <= 1 || r.height() <= 1) {
        // A line: shadow with a highlight beside it where there is room.
        p.setPen(kShadow);
        if (r.width() <= 1)
            p.drawLine(r.topLeft(), r.bottomLeft());
        else
            p.drawLine(r.topLeft(), r.topRight());
        return;
    }
    p.setPen(kShadow);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(kHighlight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

Gauge::Gauge(QWidget* parent, int left, int top, int width, int height) : QWidget(parent)
{
    setGeometry(left, top, width, height);
}

void Gauge::SetProgress(int progress)
{
    progress = std::clamp(progress, 0, 100);
    if (progress == progress_)
        return;
    progress_ = progress;
    update();
}

void Gauge::ShowAtZero()
{
    SetProgress(0);
    show();
    raise();
}

void Gauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const int filled = inner.width() * progress_ / 100;
    const QRect bar(inner.left(), inner.top(), filled, inner.height());
    p.fillRect(bar, Qt::black);
    const QString text = QString::number(progress_) + QLatin1Char('%');
    // Bold, so that the thin strokes keep their contrast on either ground;
    // the text is drawn twice, black where the ground is white and white
    // where the bar covers it.
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setClipRect(inner);
    p.setPen(Qt::black);
    p.drawText(inner, Qt::AlignCenter, text);
    p.setClipRect(bar);
    p.setPen(Qt::white);
    p.drawText(inner, Qt::AlignCenter, text);
}

} // namespace tk
