#pragma once
// The controls of the windows. Positions and sizes are left, top, width,
// height within the parent's client area. Handlers run through Dispatch.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <cstdint>
#include <functional>
#include <vector>

namespace tk {

// A typed character as a key filter sees it: one Unicode code point.
using KeyChar = char32_t;

// Escape: a key filter that sets this rejects the typed character.
constexpr KeyChar kRejected = 27;
constexpr KeyChar kBackspace = 8;

// Space and Enter press a focused button.
class Button : public QPushButton {
    Q_OBJECT
public:
    Button(QWidget* parent, int left, int top, int width, int height, const QString& caption);
    void SetBold(bool bold);
    void SetTabStop(bool tabStop);
    std::function<void()> OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class Label : public QLabel {
    Q_OBJECT
public:
    // A label without a width sizes itself to its text.
    Label(QWidget* parent, int left, int top, const QString& caption, int width = 0, int height = 0);
    void SetCaption(const QString& caption);
    QString Caption() const { return text(); }
    void SetFontColor(int32_t color);
    int32_t FontColor() const { return fontColor_; }

private:
    bool autoSize_;
    int32_t fontColor_ = 0;
};

class Edit : public QLineEdit {
    Q_OBJECT
public:
    Edit(QWidget* parent, int left, int top, int width, int height, const QString& text);
    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }

    // Sees every typed character before it is inserted (8 is backspace),
    // whatever its code; may replace it, and kRejected drops it. Keys that
    // produce no character are not filtered. Pasted and composed text reaches
    // the field one character at a time through the same filter, each one
    // seeing the text as the characters before it left it.
    std::function<void(KeyChar& key)> OnKeyPress;
    // Runs when the text has really changed, by typing or by the program.
    std::function<void()> OnChange;

    // Types one character as if from the keyboard, through the filter.
    void TypeChar(char c);
    void TypeChar(KeyChar c);
    // Types each character of text in turn.
    void TypeText(const QString& text);
    // Pastes the clipboard's text at the caret, through the filter.
    void PasteFiltered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Runs the filter on one character and inserts what it lets through.
    // false when the filter ended with an error.
    bool InsertFiltered(KeyChar c);
    void InsertEachFiltered(const QString& text);
    // Ends the undo step of the editing so far, where the caret can move.
    void SeparateUndoSteps();
    QString lastText_;
};

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    CheckBox(QWidget* parent, int left, int top, int width, int height, const QString& caption, bool checked);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
    // The caption's colour; the window text colour when never set.
    void SetCaptionColor(int32_t color);
    void SetCaptionWindowText();
    int32_t CaptionColor() const { return captionColor_; }
    bool CaptionIsWindowText() const { return windowText_; }

private:
    int32_t captionColor_ = 0;
    bool windowText_ = true;
};

// A picture stretched to the control. With a drawing, the picture is drawn
// afresh at the control's size and pixel density instead of scaling the
// bitmap, stretched from the drawing's design size as the bitmap would be.
class Image : public QLabel {
    Q_OBJECT
public:
    Image(QWidget* parent, int left, int top, int width, int height, const QString& resource);
    void SetDrawing(std::function<void(QPainter&)> draw, QSize designSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QPainter&)> draw_;
    QSize designSize_;
};

class GroupBox : public QGroupBox {
    Q_OBJECT
public:
    GroupBox(QWidget* parent, int left, int top, int width, int height, const QString& caption);
};

// A group of radio buttons; ItemIndex -1 means no choice.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(QWidget* parent, int left, int top, int width, int height, const QString& caption,
               const QStringList& items);
    int ItemIndex() const;
    void SetItemIndex(int index); // outside 0..count-1: no choice
    QRadioButton* Item(int index) const { return buttons_.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(buttons_.size()); }

private:
    QButtonGroup group_;
    std::vector<QRadioButton*> buttons_;
};

// A button with a small picture beside its caption.
class BitBtn : public QPushButton {
    Q_OBJECT
public:
    enum class Glyph { Ok, Cancel };
    BitBtn(QWidget* parent, int left, int top, int width, int height, const QString& caption, Glyph glyph);
    std::function<void()> OnClick;
};

// A flat button.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    SpeedButton(QWidget* parent, int left, int top, int width, int height, const QString& caption);
    std::function<void()> OnClick;
};

} // namespace tk
