// The settings of the main window: mervo.rc read at creation with the
// appearance style applied, and written anew when the window closes.
#include "Unit1.h"
#include "Unit1_rows.h"
#include "Unit2.h"
#include "border.h"
#include "Unit3.h"
#include "settings/settings_file.h"
#include "settings/styles.h"
#include "toolkit/safe_file.h"

using namespace kalvimo;

void TForm1::FormCreate()
{
    ResultStore& s = *store_;
    s.DatCount = s.TxtCount = s.BunkerCount = 0;
    s.DatPoints = s.TxtPoints = s.BunkerPoints = 0;
    s.DatBest = s.TxtBest = s.BunkerBest = 0.0;
    Settings.SourceDir.clear();
    Settings.DestDir.clear();

    // An unreadable file ends here with the error report; the values stay
    // as they were and no style is applied.
    const SettingsReadResult read = ReadSettingsFile(kSettingsFileName);
    if (read.Left)
        SetLeft(*read.Left);
    if (read.Top)
        SetTop(*read.Top);
    Settings = read.Values;
    if (read.Outcome == SettingsOutcome::TooShort)
        tk::Application::Boxes().ShowMessage(tk::Q(read.Message));
    else if (read.Outcome == SettingsOutcome::ConvertFailed)
        tk::Application::Boxes().MessageBox(this, tk::Q(read.Message), QStringLiteral("Fehler"), tk::MsgIcon::Error);
    ApplyStartupStyle();
    RecoverInterruptedSaves();
}

void TForm1::ApplyStartupStyle()
{
    const StyleStep step = StartupStyleStep(Settings);
    if (step.Border)
        SetBorderStyle(ToBorder(*step.Border));
    if (step.TitleButtonsShown) {
        Button3->setVisible(*step.TitleButtonsShown);
        Button6->setVisible(*step.TitleButtonsShown);
    }
    if (step.WindowColor)
        SetColor(*step.WindowColor);
    if (step.PanelColor)
        for (tk::Panel* p : {Panel1, Panel2, Panel3})
            p->SetColor(*step.PanelColor);
    if (step.Height)
        SetHeight(*step.Height);
    if (step.Width)
        SetWidth(*step.Width);
}

void TForm1::FormClose()
{
    // Position, style and colours come from the options window's fields; a
    // field that holds no valid number gives the value in effect instead,
    // so that the next start reads back every value.
    SettingsFileFields fields;
    fields.PosX = WholeFieldValueLine(tk::S(form2_->Edit3->Text()), Left());
    fields.PosY = WholeFieldValueLine(tk::S(form2_->Edit4->Text()), Top());
    fields.StyleIndex = form2_->RadioGroup1->ItemIndex();
    fields.PanelColor = WholeFieldValueLine(tk::S(form2_->Edit5->Text()), Settings.PanelColor);
    fields.BackgroundColor = WholeFieldValueLine(tk::S(form2_->Edit6->Text()), Settings.BackgroundColor);
    fields.SourceDir = Settings.SourceDir;
    fields.DestDir = Settings.DestDir;
    fields.ExternResults = Settings.ExternResults;
    fields.ExternPoints = Settings.ExternPoints;
    ServerFigures server{Settings.ServerResults, Settings.ServerPoints};
    if (form3_->CheckBox1->Checked())
        server = AddShownTxtFigures(server.Results, server.Points, tk::S(Label13->Caption()), tk::S(Label15->Caption()));
    fields.ServerResults = server.Results;
    fields.ServerPoints = server.Points;

    const std::string bytes = BuildSettingsFile(fields);
    tk::WriteFileSafely(QString::fromLatin1(kSettingsFileName),
                        [&](ByteSink& sink) { sink.Write(bytes.data(), bytes.size()); });
    // Taken over only once written, so that a second try after a failed
    // write does not add the results.txt figures twice.
    Settings.ServerResults = server.Results;
    Settings.ServerPoints = server.Points;
}

void TForm1::Btn_OptionsClick() { form2_->Open(); }

void TForm1::Button9Click() { form3_->Open(); }
