// Placeholder until the options window is built.
#include "Unit2.h"
#include "Unit1.h"
TForm2::TForm2(TForm1& main) : tk::Form(QStringLiteral("mervo - options")), main_(main)
{
    Edit3 = new tk::Edit(this, 0, 0, 10, 10, QString());
    Edit4 = new tk::Edit(this, 0, 0, 10, 10, QString());
    Edit5 = new tk::Edit(this, 0, 0, 10, 10, QString());
    Edit6 = new tk::Edit(this, 0, 0, 10, 10, QString());
    RadioGroup1 = new tk::RadioGroup(this, 0, 0, 10, 10, QString(), {});
}
void TForm2::Open() {}
