#include "toolkit/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSpinBox>

#include "toolkit/application.h"
#include "toolkit/colors.h"

namespace tk {

namespace {

int g_errorBoxes = 0;

void CountError(MsgIcon icon)
{
    if (icon == MsgIcon::Error)
        ++g_errorBoxes;
}

QMessageBox::Icon ToQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A box or dialog that takes its place as it is shown, in the size it is
// shown in: a message box lays out its text anew then, and a long line comes
// out narrower than the box's first size. Centred over its window, or on
// the screen when it has none; set before the window is mapped, so that it
// also holds where no window manager places windows.
template <class Box>
class Centred : public Box {
public:
    template <class... Args>
    explicit Centred(QWidget* over, Args&&... args) : Box(std::forward<Args>(args)...), over_(over)
    {}

protected:
    void showEvent(QShowEvent* event) override
    {
        Box::showEvent(event);
        const QSize size = this->size();
        if (over_) {
            this->move(CentredOver(over_, size));
        } else if (const QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            this->move(area.center() - QPoint(size.width() / 2, size.height() / 2) + QPoint(1, 1));
        }
    }

private:
    QPointer<QWidget> over_;
};

void RunBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon)
{
    QWidget* over = BoxOwner(owner);
    Centred<QMessageBox> box(over, ToQt(icon), caption, text, QMessageBox::Ok, over);
    box.exec();
}

// One arrow key moves the colour by this many units of its field (degrees of
// hue, 1/255 of saturation or value): a visible change.
constexpr int kKeyStep = 5;

// The colour field and the brightness bar of the colour dialog take the
// keyboard focus, and their arrow keys step the hue, saturation and value
// fields beside them.
class ColorPickerKeys : public QObject {
public:
    ColorPickerKeys(QObject* parent, QWidget* field, QWidget* bar, QSpinBox* hue, QSpinBox* saturation, QSpinBox* value)
        : QObject(parent), field_(field), bar_(bar), hue_(hue), saturation_(saturation), value_(value)
    {
        for (QWidget* w : {field_, bar_}) {
            w->setFocusPolicy(Qt::StrongFocus);
            w->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        QSpinBox* target = nullptr;
        int step = 0;
        if (watched == field_) {
            if (key == Qt::Key_Left || key == Qt::Key_Right) {
                target = hue_;
                step = key == Qt::Key_Right ? 1 : -1;
            } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
                target = saturation_;
                step = key == Qt::Key_Up ? 1 : -1;
            }
        } else if (watched == bar_ && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            target = value_;
            step = key == Qt::Key_Up ? 1 : -1;
        }
        if (!target)
            return false;
        target->stepBy(step * kKeyStep);
        emit target->editingFinished();
        return true;
    }

private:
    QWidget* field_;
    QWidget* bar_;
    QSpinBox* hue_;
    QSpinBox* saturation_;
    QSpinBox* value_;
};

} // namespace

int ErrorBoxesShown() { return g_errorBoxes; }

QWidget* BoxOwner(QWidget* owner)
{
    if (owner)
        return owner->window();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // No window is active (no window manager, or the program is in the
    // background): the first window of the program that is on screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && !w->isMinimized() && w->windowType() == Qt::Window)
            return w;
    return nullptr;
}

QPoint CentredOver(const QWidget* window, const QSize& size)
{
    const QRect over = window->frameGeometry();
    QPoint at = over.center() - QPoint(size.width() / 2, size.height() / 2) + QPoint(1, 1);
    if (const QScreen* screen = window->screen()) {
        // Kept on the window's screen when the window stands near an edge.
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
    }
    return at;
}

std::unique_ptr<QColorDialog> NewColorDialog(QWidget* owner, int32_t current)
{
    std::unique_ptr<QColorDialog> dialog =
        std::make_unique<Centred<QColorDialog>>(BoxOwner(owner), FromWinColor(current), owner);
    // Qt's own dialog, the same everywhere and in the program's language.
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    const QList<QSpinBox*> fields = dialog->findChildren<QSpinBox*>();
    QWidget* field = nullptr;
    QWidget* bar = nullptr;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        const QByteArray kind = w->metaObject()->className();
        if (kind == "QColorPicker")
            field = w;
        else if (kind == "QColorLuminancePicker")
            bar = w;
    }
    // The fields in the order the dialog makes them: hue, saturation, value.
    if (field && bar && fields.size() >= 3)
        new ColorPickerKeys(dialog.get(), field, bar, fields.at(0), fields.at(1), fields.at(2));
    return dialog;
}

std::unique_ptr<QFileDialog> NewFolderDialog(QWidget* owner, const QString& caption, const QString& start)
{
    // A folder that is not there opens the nearest folder above it that is.
    QString folder = QDir::cleanPath(QDir(start).absolutePath());
    while (!QFileInfo(folder).isDir() && !QDir(folder).isRoot())
        folder = QFileInfo(folder).path();
    std::unique_ptr<QFileDialog> dialog =
        std::make_unique<Centred<QFileDialog>>(BoxOwner(owner), owner, caption, folder);
    // Qt's own dialog, the same everywhere and in the program's language.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return dialog;
}

std::unique_ptr<QFileDialog> NewSaveFileDialog(QWidget* owner, const QString& caption, const QString& start,
                                               const QString& filter)
{
    std::unique_ptr<QFileDialog> dialog =
        std::make_unique<Centred<QFileDialog>>(BoxOwner(owner), owner, caption, start, filter);
    // Qt's own dialog, the same everywhere and in the program's language.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // "*.csv" of "CSV-Dateien (*.csv)": the ending of a name typed without one.
    const QString first = filter.section(QStringLiteral(";;"), 0, 0);
    const qsizetype star = first.indexOf(QStringLiteral("*."));
    if (star >= 0)
        dialog->setDefaultSuffix(first.mid(star + 2).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(' '), 0, 0));
    return dialog;
}

void QtDialogs::ShowMessage(const QString& text) { RunBox(nullptr, text, Application::Title(), MsgIcon::None); }

void QtDialogs::MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon)
{
    CountError(icon);
    RunBox(owner, text, caption, icon);
}

void QtDialogs::ShowErrorReport(const QString& message)
{
    CountError(MsgIcon::Error);
    RunBox(nullptr, ErrorReportText(message), Application::Title(), MsgIcon::Error);
}

std::optional<int32_t> QtDialogs::PickColor(QWidget* owner, int32_t current)
{
    const std::unique_ptr<QColorDialog> dialog = NewColorDialog(owner, current);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return ToWinColor(dialog->currentColor());
}

bool QtDialogs::Ask(QWidget* owner, const QString& text, const QString& caption)
{
    QWidget* over = BoxOwner(owner);
    Centred<QMessageBox> box(over, QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, over);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nein"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::PickFolder(QWidget* owner, const QString& caption, const QString& start)
{
    const std::unique_ptr<QFileDialog> dialog = NewFolderDialog(owner, caption, start);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dialog->selectedFiles().front());
}

std::optional<QString> QtDialogs::PickSaveFile(QWidget* owner, const QString& caption, const QString& start,
                                               const QString& filter)
{
    const std::unique_ptr<QFileDialog> dialog = NewSaveFileDialog(owner, caption, start, filter);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dialog->selectedFiles().front());
}

void RecordingDialogs::RunAction()
{
    if (actions_.empty())
        return;
    auto action = std::move(actions_.front());
    actions_.pop_front();
    action();
}

void RecordingDialogs::ShowMessage(const QString& text)
{
    entries.push_back({Kind::Message, text, Application::Title(), MsgIcon::None, nullptr});
    RunAction();
}

void RecordingDialogs::MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon)
{
    CountError(icon);
    entries.push_back({Kind::Box, text, caption, icon, owner});
    RunAction();
}

void RecordingDialogs::ShowErrorReport(const QString& message)
{
    CountError(MsgIcon::Error);
    entries.push_back({Kind::ErrorReport, ErrorReportText(message), Application::Title(), MsgIcon::Error, nullptr});
    RunAction();
}

std::optional<int32_t> RecordingDialogs::PickColor(QWidget* owner, int32_t current)
{
    entries.push_back({Kind::ColorPick, QString(), QString(), MsgIcon::None, owner});
    colorRequests.push_back(current);
    if (colors_.empty())
        return std::nullopt;
    auto answer = colors_.front();
    colors_.pop_front();
    return answer;
}

bool RecordingDialogs::Ask(QWidget* owner, const QString& text, const QString& caption)
{
    bool answer = true;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    questions.push_back({text, caption, owner, answer});
    return answer;
}

std::optional<QString> RecordingDialogs::PickFolder(QWidget* owner, const QString& caption, const QString& start)
{
    entries.push_back({Kind::FolderPick, QString(), caption, MsgIcon::None, owner});
    folderRequests.push_back({caption, start, owner});
    if (folders_.empty())
        return std::nullopt;
    const QueuedFolder answer = folders_.front();
    folders_.pop_front();
    if (!answer.picked)
        return std::nullopt;
    return answer.folder;
}

std::optional<QString> RecordingDialogs::PickSaveFile(QWidget* owner, const QString& caption, const QString& start,
                                                      const QString& filter)
{
    entries.push_back({Kind::SaveFilePick, QString(), caption, MsgIcon::None, owner});
    saveFileRequests.push_back({caption, start, filter, owner});
    if (saveFiles_.empty())
        return std::nullopt;
    const QueuedFolder answer = saveFiles_.front();
    saveFiles_.pop_front();
    if (!answer.picked)
        return std::nullopt;
    return answer.folder;
}

} // namespace tk
