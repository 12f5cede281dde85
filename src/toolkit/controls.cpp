#include "toolkit/controls.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include "toolkit/colors.h"
#include "toolkit/dispatch.h"
#include "toolkit/fonts.h"

namespace tk {

namespace {
void SetTextColor(QWidget* w, int32_t color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, FromWinColor(color));
    p.setColor(QPalette::Text, FromWinColor(color));
    p.setColor(QPalette::ButtonText, FromWinColor(color));
    w->setPalette(p);
}

void ResetTextColor(QWidget* w)
{
    QPalette p = w->palette();
    const QPalette system = QPalette();
    p.setColor(QPalette::WindowText, system.color(QPalette::WindowText));
    p.setColor(QPalette::Text, system.color(QPalette::Text));
    p.setColor(QPalette::ButtonText, system.color(QPalette::ButtonText));
    w->setPalette(p);
}
} // namespace

Button::Button(QWidget* parent, int left, int top, int width, int height, const QString& caption)
    : QPushButton(caption, parent)
{
    setGeometry(left, top, width, height);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            Dispatch(OnClick);
    });
}

void Button::SetBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void Button::SetTabStop(bool tabStop) { setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus); }

Label::Label(QWidget* parent, int left, int top, const QString& caption, int width, int height)
    : QLabel(caption, parent), autoSize_(width == 0)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    move(left, top);
    if (autoSize_)
        adjustSize();
    else
        resize(width, height);
}

void Label::SetCaption(const QString& caption)
{
    setText(caption);
    if (autoSize_)
        adjustSize();
}

void Label::SetFontColor(int32_t color)
{
    fontColor_ = color;
    SetTextColor(this, color);
}

Edit::Edit(QWidget* parent, int left, int top, int width, int height, const QString& text)
    : QLineEdit(text, parent), lastText_(text)
{
    setGeometry(left, top, width, height);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
        if (now == lastText_)
            return;
        lastText_ = now;
        if (OnChange)
            Dispatch(OnChange);
    });
}

void Edit::TypeChar(char c)
{
    const QString text = c == kBackspace ? QStringLiteral("\b") : QString(QChar(QLatin1Char(c)));
    const int key = c == kBackspace ? int(Qt::Key_Backspace) : int(QChar(QLatin1Char(c)).toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    keyPressEvent(&press);
}

void Edit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool unfiltered = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                            key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete;
    char c = 0;
    bool isChar = false;
    if (key == Qt::Key_Backspace) {
        c = kBackspace;
        isChar = true;
    } else if (!unfiltered && event->text().size() == 1 && event->text().at(0).unicode() < 256) {
        c = static_cast<char>(event->text().at(0).unicode());
        isChar = true;
    }
    if (!isChar || !OnKeyPress) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const char typed = c;
    bool ok = Dispatch([&] { OnKeyPress(c); });
    if (!ok || c == kRejected) {
        event->accept();
        return;
    }
    if (c == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar replacement = QLatin1Char(c);
    QKeyEvent replaced(QEvent::KeyPress, c == kBackspace ? int(Qt::Key_Backspace) : int(replacement.toUpper().unicode()),
                       event->modifiers() & ~Qt::ControlModifier,
                       c == kBackspace ? QStringLiteral("\b") : QString(replacement));
    QLineEdit::keyPressEvent(&replaced);
    event->accept();
}

CheckBox::CheckBox(QWidget* parent, int left, int top, int width, int height, const QString& caption, bool checked)
    : QCheckBox(caption, parent)
{
    setGeometry(left, top, width, height);
    setChecked(checked);
}

void CheckBox::SetCaptionColor(int32_t color)
{
    captionColor_ = color;
    windowText_ = false;
    SetTextColor(this, color);
}

void CheckBox::SetCaptionWindowText()
{
    windowText_ = true;
    captionColor_ = ToWinColor(QPalette().color(QPalette::WindowText));
    ResetTextColor(this);
}

Image::Image(QWidget* parent, int left, int top, int width, int height, const QString& resource) : QLabel(parent)
{
    setGeometry(left, top, width, height);
    setScaledContents(true);
    setPixmap(QPixmap(resource));
}

GroupBox::GroupBox(QWidget* parent, int left, int top, int width, int height, const QString& caption)
    : QGroupBox(caption, parent)
{
    setGeometry(left, top, width, height);
}

RadioGroup::RadioGroup(QWidget* parent, int left, int top, int width, int height, const QString& caption,
                       const QStringList& items)
    : QGroupBox(caption, parent)
{
    setGeometry(left, top, width, height);
    const int n = static_cast<int>(items.size());
    const int step = n > 0 ? (height - 20) / n : 0;
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(items.at(i), this);
        b->setGeometry(8, 16 + i * step, width - 16, std::min(step, 20));
        group_.addButton(b, i);
        buttons_.push_back(b);
    }
}

int RadioGroup::ItemIndex() const { return group_.checkedId(); }

void RadioGroup::SetItemIndex(int index)
{
    if (index >= 0 && index < Count()) {
        buttons_[static_cast<size_t>(index)]->setChecked(true);
        return;
    }
    group_.setExclusive(false);
    for (auto* b : buttons_)
        b->setChecked(false);
    group_.setExclusive(true);
}

namespace {
QIcon GlyphIcon(BitBtn::Glyph glyph)
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(glyph == BitBtn::Glyph::Ok ? QColor(0, 128, 0) : QColor(192, 0, 0), 2);
    p.setPen(pen);
    if (glyph == BitBtn::Glyph::Ok) {
        p.drawLine(2, 6, 5, 9);
        p.drawLine(5, 9, 10, 2);
    } else {
        p.drawLine(2, 2, 10, 10);
        p.drawLine(10, 2, 2, 10);
    }
    return QIcon(pm);
}
} // namespace

BitBtn::BitBtn(QWidget* parent, int left, int top, int width, int height, const QString& caption, Glyph glyph)
    : QPushButton(GlyphIcon(glyph), caption, parent)
{
    setGeometry(left, top, width, height);
    setIconSize(QSize(10, 10));
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            Dispatch(OnClick);
    });
}

SpeedButton::SpeedButton(QWidget* parent, int left, int top, int width, int height, const QString& caption)
    : QToolButton(parent)
{
    setText(caption);
    setGeometry(left, top, width, height);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick)
            Dispatch(OnClick);
    });
}

} // namespace tk
