#include "app/program.h"

#include <QDir>
#include <QGuiApplication>

#include "core/platform/platform.h"
#include "toolkit/application.h"

Program::Program()
{
    Form1 = std::make_unique<TForm1>();
    Form2 = std::make_unique<TForm2>(*Form1);
    Form3 = std::make_unique<TForm3>(*Form1);
    Form1->SetSideWindows(Form2.get(), Form3.get());
}

Program::~Program()
{
    // The side windows read the main window until the end.
    Form3.reset();
    Form2.reset();
    Form1.reset();
}

void InitializeApplication()
{
    kalvimo::platform::IgnoreFileSizeSignal();
    tk::Application::Initialize(QStringLiteral("Kalvimo"));
    // The desktop entry's name: a dock shows the windows with its menu entry
    // and icon (on X11 the entry names the windows' class, "Kalvimo").
    QGuiApplication::setDesktopFileName(QStringLiteral(KALVIMO_APP_ID));
}

namespace {
// How long a copy that starts waits for another Kalvimo in its working folder.
constexpr int kStartLockWaitMilliseconds = 3000;
} // namespace

bool LockWorkingFolder(int& handle)
{
    using kalvimo::platform::LockOutcome;
    const QString here = QDir::toNativeSeparators(QDir::currentPath());
    switch (kalvimo::platform::LockFolderWithin(std::string(), kStartLockWaitMilliseconds, handle)) {
    case LockOutcome::Taken:
    case LockOutcome::TakenInRuntimeFolder: return true;
    case LockOutcome::NoLock:
        tk::Application::Boxes().ShowMessage(
            QStringLiteral("Kalvimo kann im Ordner %1 keine Sperre anlegen, weder dort noch im Laufzeitordner des "
                           "Benutzers.\r\nEin zweites Kalvimo oder kalvimo-cli in diesem Ordner wird daher nicht "
                           "erkannt; dieses Kalvimo läuft trotzdem weiter.")
                .arg(here));
        return true;
    case LockOutcome::Held: break;
    }
    tk::Application::Boxes().ShowMessage(
        QStringLiteral("Kalvimo läuft schon im Ordner %1.\r\n"
                       "Zwei Fenster würden dort gegenseitig ihre Dateien überschreiben; dieses wird beendet.")
            .arg(here));
    return false;
}
