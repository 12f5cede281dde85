// Kalvimo: counts, ranks and prepares the result files of the Muon client.
#include <QApplication>

#include "program.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    InitializeApplication();
    Program program;
    QObject::connect(program.Form1.get(), &TForm1::Closed, &app, &QApplication::quit);
    program.Form1->Show();
    return app.exec();
}
