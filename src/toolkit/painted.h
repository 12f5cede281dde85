#pragma once
// Controls that draw themselves: panels, sunken frames and progress gauges.
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace tk {

// A raised panel in a colour, with an optional caption centred in it.
class Panel : public QWidget {
    Q_OBJECT
public:
    Panel(QWidget* parent, int left, int top, int width, int height, const QString& caption, int32_t color);
    void SetColor(int32_t color);
    int32_t Color() const { return color_; }
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }

    // A title panel: dragging it (or a label on it) moves its window, through
    // the window manager where there is one, else by following the mouse.
    void SetMovesWindow(bool moves) { movesWindow_ = moves; }
    // Runs when the user has moved the window by the panel.
    std::function<void()> OnWindowMoved;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EndSystemMove();
    QString caption_;
    int32_t color_;
    bool movesWindow_ = false;
    bool following_ = false;  // moving by the mouse deltas
    bool systemMove_ = false; // the window manager moves the window
    QPoint pressedAt_;        // global position of the press
    QPoint windowAt_;         // the window's position at the press
};

// A lowered box; draws nothing but its edges and takes no clicks.
class Bevel : public QWidget {
    Q_OBJECT
public:
    Bevel(QWidget* parent, int left, int top, int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A horizontal bar from 0 to 100, black on white, with its percentage text.
class Gauge : public QWidget {
    Q_OBJECT
public:
    Gauge(QWidget* parent, int left, int top, int width, int height);
    int Progress() const { return progress_; }
    void SetProgress(int progress);
    // Shows the gauge at 0, above the controls it covers.
    void ShowAtZero();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int progress_ = 0;
};

} // namespace tk
