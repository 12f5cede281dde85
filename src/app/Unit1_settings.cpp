// The settings of the main window: mervo.rc read at creation with the
// appearance style applied, and written anew when the window closes.
#include "app/Unit1.h"

#include <QDir>

#include "app/Unit1_rows.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "core/settings/settings_file.h"
#include "core/settings/styles.h"
#include "toolkit/safe_file.h"

using namespace kalvimo;

void TForm1::FormCreate()
{
    ResultStore& s = *store_;
    s.Dat.Figures.Count = s.Txt.Figures.Count = s.Bunker.Figures.Count = 0;
    s.Dat.Figures.Points = s.Txt.Figures.Points = s.Bunker.Figures.Points = 0;
    s.Dat.Figures.Best = s.Txt.Figures.Best = s.Bunker.Figures.Best = 0.0;
    run_.Settings.SourceDir.clear();
    run_.Settings.DestDir.clear();

    // An unreadable file ends here with the error report; the values stay
    // as they were and no style is applied.
    const SettingsReadResult read = ReadSettingsFile(kSettingsFileName);
    if (read.Left)
        SetLeft(*read.Left);
    if (read.Top)
        SetTop(*read.Top);
    run_.Settings = read.Values;
    if (read.Outcome == SettingsOutcome::TooShort)
        tk::Application::Boxes().ShowMessage(tk::Q(read.Message));
    else if (read.Outcome == SettingsOutcome::ConvertFailed)
        tk::Application::Boxes().MessageBox(this, tk::Q(read.Message), QStringLiteral("Fehler"), tk::MsgIcon::Error);
    ApplyStartupStyle();
    ShowFolders();
    RecoverInterruptedSaves();
}

QString TForm1::FolderInEffect(const std::string& folder)
{
    return folder.empty() ? QDir::toNativeSeparators(QDir::currentPath()) : tk::Q(folder);
}

namespace {
// The full path of a result file in a folder of the settings (the working
// folder when empty), as the user reads it.
QString FullPath(const std::string& folder, const QString& file)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(tk::Q(folder) + file)));
}
} // namespace

void TForm1::ShowFolders()
{
    Button1->setToolTip(QStringLiteral("Liest aus %1").arg(FolderInEffect(run_.Settings.SourceDir)));
    Button8->setToolTip(QStringLiteral("Sichert nach %1").arg(FolderInEffect(run_.Settings.DestDir)));
    for (int index = RowDat; index <= RowBunker; ++index) {
        const Row row = RowAt(index);
        row.box->setToolTip(
            QStringLiteral("Angekreuzt: „Daten lesen“ liest %1,\n„Daten sichern“ schreibt %2.")
                .arg(FullPath(run_.Settings.SourceDir, row.file), FullPath(run_.Settings.DestDir, row.file)));
    }
}

void TForm1::ApplyStartupStyle() { ApplyLook(LookOf(StartupStyleStep(run_.Settings))); }

QString TForm1::TitleText() const { return Label1->Caption(); }

WindowLook TForm1::Look() const
{
    return {GetBorderStyle(), !Button3->isHidden(), Color(), Panel2->Color(), Height(), Width()};
}

void TForm1::ApplyLook(const WindowLook& look)
{
    ::ApplyLook({this, Button3, Button6, {Panel1, Panel2, Panel3}}, look);
}

void TForm1::FormClose()
{
    // Position, style and colours come from the options window's fields; a
    // field that holds no valid number gives the value in effect instead,
    // so that the next start reads back every value.
    const OptionsExitFields options = form2_->ExitFields();
    SettingsFileFields fields;
    fields.PosX = WholeFieldValueLine(tk::S(options.PosX), Left());
    fields.PosY = WholeFieldValueLine(tk::S(options.PosY), Top());
    fields.StyleIndex = options.StyleIndex;
    fields.PanelColor = WholeFieldValueLine(tk::S(options.PanelColor), run_.Settings.PanelColor);
    fields.BackgroundColor = WholeFieldValueLine(tk::S(options.BackgroundColor), run_.Settings.BackgroundColor);
    fields.SourceDir = run_.Settings.SourceDir;
    fields.DestDir = run_.Settings.DestDir;
    fields.ExternResults = run_.Settings.ExternResults;
    fields.ExternPoints = run_.Settings.ExternPoints;
    ServerFigures server{run_.Settings.ServerResults, run_.Settings.ServerPoints};
    if (form3_->AddAtExit())
        server =
            AddShownTxtFigures(server.Results, server.Points, tk::S(Label13->Caption()), tk::S(Label15->Caption()));
    fields.ServerResults = server.Results;
    fields.ServerPoints = server.Points;

    const std::string bytes = BuildSettingsFile(fields);
    tk::WriteFileSafely(QString::fromLatin1(kSettingsFileName),
                        [&](ByteSink& sink) { sink.Write(bytes.data(), bytes.size()); });
    // Taken over only once written, so that a second try after a failed
    // write does not add the results.txt figures twice.
    run_.Settings.ServerResults = server.Results;
    run_.Settings.ServerPoints = server.Points;
}

void TForm1::Btn_OptionsClick() { form2_->Open(); }

void TForm1::Button9Click() { form3_->Open(); }
