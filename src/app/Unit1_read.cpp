// "Daten lesen": reads the ticked result files of the source folder (ReadFileTable).
#include "app/Unit1.h"
#include "app/Unit1_rows.h"
#include "core/commands/read_table.h"
#include "toolkit/colors.h"
#include "toolkit/safe_file.h"

using namespace kalvimo;

namespace {
// The names of files as the message lists them.
std::string JoinedNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}
} // namespace

void TForm1::Button1Click()
{
    if (!MayDropUnsaved(UnsavedFiles(true),
                        QStringLiteral("Daten lesen ersetzt sie durch die Dateien. Trotzdem lesen?")))
        return;
    RunCommand([this] {
        CommandGuard guard(*this);
        Label23->SetCaption(QStringLiteral("Reading"));
        Label23->SetFontColor(tk::kGreen);
        ReadTablesInputs inputs{
            run_.Settings.SourceDir, [this](TableId id) { return RowAt(static_cast<int>(id)).box->Checked(); }, {}, {}};
        inputs.onEmptied = [this](TableId id) {
            ShowState(static_cast<int>(id));
            Label16->SetCaption(RowAt(static_cast<int>(id)).file);
            repaint();
        };
        WindowHost host;
        inputs.onRead = [&](TableId id, const TableReadOutcome& read) { ShowRead(static_cast<int>(id), read, guard); };
        const ReadTablesOutcome outcome = ReadTables(*store_, inputs, run_, &host);
        Label16->SetCaption(QString());
        Label23->SetCaption(QString());
        if (outcome.anyRead)
            for (Command c : {CmdButton4, CmdButton5, CmdButton8})
                guard.Enable(c);
        else if (!outcome.missing.empty())
            // The figures on screen are still those of the earlier read.
            tk::Application::Boxes().ShowMessage(
                QStringLiteral("Keine der ausgewählten Dateien (%1) gefunden in %2.")
                    .arg(tk::Q(JoinedNames(outcome.missing)), FolderInEffect(run_.Settings.SourceDir)));
        tk::Application::ProcessMessagesNow();
    });
}

void TForm1::ShowRead(int row, const TableReadOutcome& read, CommandGuard& guard)
{
    if (row == RowDat)
        Label12->SetCaption(QStringLiteral("0"));
    ShowFigures(row);
    for (Command c : EnabledByRead(row))
        guard.Enable(c);
    if (!read.note.empty())
        tk::Application::Boxes().ShowMessage(tk::Q(read.note));
}
