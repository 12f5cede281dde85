#include "toolkit/application.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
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
// The system's Qt translations first, then the one built into the program
// (":/translations", the Windows build's).
void InstallGermanTranslation()
{
    static QTranslator translator;
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const QString& folder :
         {QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral(":/translations")}) {
        if (translator.load(german, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(&translator);
            return;
        }
    }
}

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
