#include "toolkit/form.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "toolkit/colors.h"
#include "toolkit/dispatch.h"

namespace tk {

Form::Form(const QString& caption, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(caption);
    setAutoFillBackground(true);
    ApplyFlags();
}

void Form::ApplyFlags()
{
    const bool wasVisible = isVisible();
    const QPoint at = pos();
    Qt::WindowFlags flags = Qt::Window;
    if (border_ == BorderStyle::None)
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(flags);
    move(at);
    if (wasVisible) {
        // New flags hide the window; showing it again is no new showing.
        reshowing_ = true;
        show();
        reshowing_ = false;
    }
}

void Form::SetBorderStyle(BorderStyle style)
{
    if (style == border_)
        return;
    border_ = style;
    ApplyFlags();
    ApplySize();
}

void Form::SetLeft(int left) { move(left, y()); }
void Form::SetTop(int top) { move(x(), top); }

int Form::Width() const { return outerWidth_; }
int Form::Height() const { return outerHeight_; }

void Form::SetWidth(int width)
{
    outerWidth_ = width;
    ApplySize();
}

void Form::SetHeight(int height)
{
    outerHeight_ = height;
    ApplySize();
}

void Form::SetClientSize(int width, int height)
{
    const bool framed = border_ == BorderStyle::Single;
    outerWidth_ = width + (framed ? kFrameWidth : 0);
    outerHeight_ = height + (framed ? kFrameHeight : 0);
    ApplySize();
}

void Form::ApplySize()
{
    const bool framed = border_ == BorderStyle::Single;
    const int w = std::max(1, outerWidth_ - (framed ? kFrameWidth : 0));
    const int h = std::max(1, outerHeight_ - (framed ? kFrameHeight : 0));
    setFixedSize(w, h);
}

void Form::SetColor(int32_t color)
{
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, FromWinColor(color));
    setPalette(p);
}

void Form::Show()
{
    show();
    raise();
    activateWindow();
}

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (OnShow && !event->spontaneous() && !reshowing_)
        Dispatch(OnShow);
}

void Form::closeEvent(QCloseEvent* event)
{
    if (OnClose && !Dispatch(OnClose)) {
        event->ignore();
        return;
    }
    event->accept();
}

void Form::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && defaultButton_ && defaultButton_->isEnabled() &&
        defaultButton_->isVisible()) {
        defaultButton_->click();
        return;
    }
    if (key == Qt::Key_Escape && cancelButton_ && cancelButton_->isEnabled() && cancelButton_->isVisible()) {
        cancelButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tk
