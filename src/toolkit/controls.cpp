#include "toolkit/controls.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "toolkit/colors.h"
#include "toolkit/dispatch.h"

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

void Button::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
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

void Edit::TypeChar(char c) { TypeChar(static_cast<KeyChar>(static_cast<unsigned char>(c))); }

void Edit::TypeChar(KeyChar c)
{
    const bool back = c == kBackspace;
    const QString text = back ? QStringLiteral("\b") : QString::fromUcs4(&c, 1);
    const int key = back ? int(Qt::Key_Backspace) : int(QChar::toUpper(c));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    keyPressEvent(&press);
}

void Edit::TypeText(const QString& text)
{
    for (const uint c : text.toUcs4())
        TypeChar(static_cast<KeyChar>(c));
}

namespace {
// The editing shortcuts a filtered field keeps: they type no character.
bool IsEditingShortcut(const QKeyEvent* event)
{
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
           event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
           event->matches(QKeySequence::SelectAll);
}
} // namespace

void Edit::keyPressEvent(QKeyEvent* event)
{
    if (!OnKeyPress) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteFiltered();
        event->accept();
        return;
    }
    if (IsEditingShortcut(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const bool unfiltered = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                            key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete;
    KeyChar c = 0;
    if (key == Qt::Key_Backspace) {
        c = kBackspace;
    } else if (!unfiltered && !event->text().isEmpty()) {
        const QList<uint> chars = event->text().toUcs4();
        if (chars.size() != 1) {
            // A key that types several characters types them one by one.
            InsertEachFiltered(event->text());
            event->accept();
            return;
        }
        c = static_cast<KeyChar>(chars.front());
    } else {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const KeyChar typed = c;
    const bool ok = Dispatch([&] { OnKeyPress(c); });
    if (!ok || c == kRejected) {
        event->accept();
        return;
    }
    if (c == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool back = c == kBackspace;
    QKeyEvent replaced(QEvent::KeyPress, back ? int(Qt::Key_Backspace) : int(QChar::toUpper(c)),
                       event->modifiers() & ~Qt::ControlModifier,
                       back ? QStringLiteral("\b") : QString::fromUcs4(&c, 1));
    QLineEdit::keyPressEvent(&replaced);
    event->accept();
}

bool Edit::InsertFiltered(KeyChar c)
{
    KeyChar k = c;
    if (OnKeyPress && !Dispatch([&] { OnKeyPress(k); }))
        return false;
    if (k == kRejected)
        return true;
    if (k == kBackspace)
        backspace();
    else
        insert(QString::fromUcs4(&k, 1));
    return true;
}

void Edit::InsertEachFiltered(const QString& text)
{
    if (isReadOnly())
        return;
    // An error in the filter ends the insertion there, as it would end typing.
    for (const uint c : text.toUcs4())
        if (!InsertFiltered(static_cast<KeyChar>(c)))
            return;
}

void Edit::PasteFiltered()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty() || isReadOnly())
        return;
    // The paste is one step for undo: moving the caret closes the step before.
    SeparateUndoSteps();
    // What the user selected goes first, as the Delete key would take it.
    if (hasSelectedText())
        del();
    InsertEachFiltered(text);
    SeparateUndoSteps();
}

void Edit::SeparateUndoSteps()
{
    if (hasSelectedText())
        return;
    const int at = cursorPosition();
    if (at > 0) {
        setCursorPosition(at - 1);
        setCursorPosition(at);
    } else if (at < text().size()) {
        setCursorPosition(at + 1);
        setCursorPosition(at);
    }
}

void Edit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!OnKeyPress || event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    const QString committed = event->commitString();
    QInputMethodEvent preedit(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&preedit);
    InsertEachFiltered(committed);
    event->accept();
}

void Edit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!OnKeyPress) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    QMenu* menu = createStandardContextMenu();
    // The paste entry: named so from Qt 6.5 on, known by its caption before.
    const QString pasteCaption = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->text().section(QLatin1Char('\t'), 0, 0) == pasteCaption) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &Edit::PasteFiltered);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void Edit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the X11 selection; here it goes through the filter.
    if (OnKeyPress && event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly()) {
            deselect();
            InsertEachFiltered(QGuiApplication::clipboard()->text(QClipboard::Selection));
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void Edit::dragEnterEvent(QDragEnterEvent* event)
{
    // Dropped text would pass by the filter; a filtered field takes none.
    if (OnKeyPress) {
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void Edit::dropEvent(QDropEvent* event)
{
    if (OnKeyPress) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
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

void Image::SetDrawing(std::function<void(QPainter&)> draw, QSize designSize)
{
    draw_ = std::move(draw);
    designSize_ = designSize;
    update();
}

void Image::paintEvent(QPaintEvent* event)
{
    if (!draw_ || designSize_.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.scale(qreal(width()) / designSize_.width(), qreal(height()) / designSize_.height());
    draw_(p);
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
