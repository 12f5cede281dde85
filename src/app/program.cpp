#include "program.h"

#include <QDir>
#include <QGuiApplication>

#include "platform/platform.h"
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

bool LockWorkingFolder()
{
    static int held = -1; // kept open until the process ends
    if (held >= 0)
        return true;
    using kalvimo::platform::LockOutcome;
    if (kalvimo::platform::LockFile(kWorkingFolderLockName, held) != LockOutcome::Held)
        return true;
    tk::Application::Boxes().ShowMessage(
        QStringLiteral("Kalvimo läuft schon im Ordner %1.\r\n"
                       "Zwei Fenster würden dort gegenseitig ihre Dateien überschreiben; dieses wird beendet.")
            .arg(QDir::toNativeSeparators(QDir::currentPath())));
    return false;
}
