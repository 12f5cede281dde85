// Placeholder until the calculator window is built.
#include "Unit3.h"
#include "Unit1.h"
TForm3::TForm3(TForm1& main) : tk::Form(QStringLiteral("mervo - results calculator")), main_(main)
{
    CheckBox1 = new tk::CheckBox(this, 0, 0, 10, 10, QStringLiteral("Ja"), false);
}
void TForm3::Open() {}
