#pragma once
// A top-level window: position and size as outer bounds (frame and title bar
// included), border style, colour, caption, and its show and close handlers.
#include <QAbstractButton>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace tk {

enum class BorderStyle { None, Single };

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(const QString& caption, QWidget* parent = nullptr);

    // A single fixed border adds this much around the client area.
    static constexpr int kFrameWidth = 8;   // 4 on each side
    static constexpr int kFrameHeight = 27; // title bar and the frame

    void SetBorderStyle(BorderStyle style);
    BorderStyle GetBorderStyle() const { return border_; }

    int Left() const { return x(); }
    int Top() const { return y(); }
    void SetLeft(int left);
    void SetTop(int top);
    int Width() const; // outer
    int Height() const;
    void SetWidth(int width);
    void SetHeight(int height);
    void SetClientSize(int width, int height);

    void SetColor(int32_t color);
    int32_t Color() const { return color_; }
    QString Caption() const { return windowTitle(); }

    void Show();
    void Hide() { hide(); }

    // Runs on every showing of the window.
    std::function<void()> OnShow;
    // Runs when the window is asked to close; an error in it stops the close.
    std::function<void()> OnClose;
    // Enter and Escape press these buttons.
    void SetDefaultButton(QAbstractButton* b) { defaultButton_ = b; }
    void SetCancelButton(QAbstractButton* b) { cancelButton_ = b; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyFlags();
    void ApplySize();
    BorderStyle border_ = BorderStyle::None;
    bool reshowing_ = false;
    int outerWidth_ = 0;
    int outerHeight_ = 0;
    int32_t color_ = 0;
    QAbstractButton* defaultButton_ = nullptr;
    QAbstractButton* cancelButton_ = nullptr;
};

} // namespace tk
