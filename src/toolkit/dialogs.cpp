#include "toolkit/dialogs.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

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

void RunBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon, bool centreOnScreen)
{
    QMessageBox box(ToQt(icon), caption, text, QMessageBox::Ok, owner);
    if (centreOnScreen) {
        box.adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            box.move(area.center() - QPoint(box.width() / 2, box.height() / 2));
        }
    }
    box.exec();
}

} // namespace

int ErrorBoxesShown() { return g_errorBoxes; }

void QtDialogs::ShowMessage(const QString& text)
{
    RunBox(nullptr, text, Application::Title(), MsgIcon::None, true);
}

void QtDialogs::MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon)
{
    CountError(icon);
    RunBox(owner, text, caption, icon, false);
}

void QtDialogs::ShowErrorReport(const QString& message)
{
    CountError(MsgIcon::Error);
    RunBox(nullptr, ErrorReportText(message), Application::Title(), MsgIcon::Error, true);
}

std::optional<int32_t> QtDialogs::PickColor(QWidget* owner, int32_t current)
{
    const QColor picked = QColorDialog::getColor(FromWinColor(current), owner);
    if (!picked.isValid())
        return std::nullopt;
    return ToWinColor(picked);
}

bool QtDialogs::Ask(QWidget* owner, const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nein"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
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

} // namespace tk
