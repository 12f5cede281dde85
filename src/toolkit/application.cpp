#include "toolkit/application.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QHelpEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextDocument>
#include <QToolTip>
#include <QTranslator>
#include <QWidget>

#include "toolkit/fonts.h"
#include "toolkit/style.h"

namespace tk {

namespace {
QString g_title;
QtDialogs g_qtDialogs;
Dialogs* g_dialogs = nullptr;
QElapsedTimer g_sinceProcessed;
constexpr qint64 kProcessIntervalMs = 25;

// Qt's own texts (standard buttons, the colour dialog) in German, as the
// rest of the program speaks; without the translation they stay English.
void InstallGermanTranslation()
{
    static QTranslator translator;
    if (translator.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

// A tooltip's lines at most about this many characters long.
constexpr int kToolTipLineLength = 64;

// The text with a line break at the last space before each line grows
// longer than kToolTipLineLength; a word longer than that (a path) stays whole.
QString WrappedAtSpaces(const QString& text)
{
    QStringList out;
    for (const QString& given : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : given.split(QLatin1Char(' '))) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > kToolTipLineLength) {
                out << line;
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

// Shows every plain tooltip in lines of a readable length: Qt puts plain
// text on one line, however long. The widgets keep their tooltips as set.
class WrappedToolTips : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QString tip = widget->toolTip();
        if (tip.isEmpty() || Qt::mightBeRichText(tip))
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), WrappedAtSpaces(tip), widget, QRect(),
                           widget->toolTipDuration());
        return true;
    }
};

// The program's icon: every picture in the resource folder ":/icon", one per size.
void InstallIcon()
{
    QIcon icon;
    const QDir folder(QStringLiteral(":/icon"));
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files))
        icon.addFile(folder.filePath(name));
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}
} // namespace

void Application::Initialize(const QString& title)
{
    g_title = title;
    // The window captions are the windows' own; no display name is appended.
    QGuiApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(title);
    QApplication::setStyle(new CompactStyle);
    InstallFonts();
    InstallGermanTranslation();
    InstallIcon();
    static WrappedToolTips wrapped;
    qApp->installEventFilter(&wrapped);
    g_sinceProcessed.start();
}

QString Application::Title() { return g_title; }

Dialogs& Application::Boxes() { return g_dialogs ? *g_dialogs : g_qtDialogs; }

void Application::SetDialogs(Dialogs* dialogs) { g_dialogs = dialogs; }

void Application::ProcessMessages()
{
    if (!g_sinceProcessed.isValid() || g_sinceProcessed.elapsed() >= kProcessIntervalMs)
        ProcessMessagesNow();
}

void Application::ProcessMessagesNow()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    g_sinceProcessed.restart();
}

void Application::Minimize()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->showMinimized();
}

QString ErrorReportText(const QString& message)
{
    if (message.endsWith(QLatin1Char('.')))
        return message;
    return message + QLatin1Char('.');
}

} // namespace tk
