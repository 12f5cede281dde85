// Kalvimo: counts, ranks and prepares the result files of the Muon client.
#include <QApplication>
#include <QSessionManager>

#include "app/program.h"
#include "app/startup.h"

int main(int argc, char** argv)
{
    if (const std::optional<int> status = AnswerBeforeStart(argc, argv))
        return *status;
    const std::unique_ptr<QApplication> started = StartApplication(argc, argv);
    QApplication& app = *started;
    app.setQuitOnLastWindowClosed(false);
    InitializeApplication();
    int lock = -1; // held until the program ends
    if (!LockWorkingFolder(lock))
        return 1;
    Program program;
    TForm1* main = program.Form1.get();
    QObject::connect(main, &TForm1::Closed, &app, &QApplication::quit);
    // The end of the desktop session closes the main window as its "X" does;
    // a close that has to wait for a running command, or that the user
    // declines, keeps the session from ending now.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, main, [main](QSessionManager& manager) {
        if (!manager.allowsInteraction())
            return;
        const bool closed = main->close();
        manager.release();
        if (!closed)
            manager.cancel();
    });
    main->Show();
    return app.exec();
}
