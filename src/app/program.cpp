#include "program.h"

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

void InitializeApplication() { tk::Application::Initialize(QStringLiteral("Kalvimo")); }
