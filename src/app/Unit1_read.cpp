// "Daten lesen": reads the ticked result files of the source folder (ReadFileTable).
#include "app/Unit1.h"
#include "app/Unit1_rows.h"
#include "core/commands/read_table.h"
#include "toolkit/colors.h"
#include "toolkit/safe_file.h"

using namespace kalvimo;

namespace {
// The commands each row enables once its file has been read.
std::vector<Command> EnabledByRead(int row)
{
    if (row == RowDat)
        return {CmdButton7};
    return {CmdButton9, CmdBtnGenResults};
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
        bool anyRead = false;
        QStringList missing; // ticked, but not in the source folder
        for (int index = RowDat; index <= RowBunker; ++index) {
            // The box and the folder are looked at when the row's turn comes.
            const Row row = RowAt(index);
            const std::string path = Settings.SourceDir + tk::S(row.file);
            if (row.box->Checked())
                NoteBeforeRead(index, path); // what a later save must find there
            if (!row.box->Checked())
                continue;
            if (!tk::FileExists(tk::Q(path))) {
                missing << row.file;
                FilesOfTable[static_cast<size_t>(index)].Add(path); // the table stands for no file there
                continue;
            }
            anyRead = true;
            ReadRow(row, path, guard);
        }
        // The scratch records of the reads are given back.
        store_->WorkTable.ReleaseAll();
        Label16->SetCaption(QString());
        Label23->SetCaption(QString());
        if (anyRead)
            for (Command c : {CmdButton4, CmdButton5, CmdButton8})
                guard.Enable(c);
        else if (!missing.isEmpty())
            // The figures on screen are still those of the earlier read.
            tk::Application::Boxes().ShowMessage(
                QStringLiteral("Keine der ausgewählten Dateien (%1) gefunden in %2.")
                    .arg(missing.join(QStringLiteral(", ")), FolderInEffect(Settings.SourceDir)));
        tk::Application::ProcessMessagesNow();
    });
}

void TForm1::ReadRow(const Row& row, const std::string& path, CommandGuard& guard)
{
    const size_t index = static_cast<size_t>(row.index);
    ReadThisRun[index] = false;
    FilesOfTable[index].Clear();
    WindowHost host;
    const TableReadOutcome read = ReadFileTable(*store_, row.Id(), path, tk::S(row.file), Seen, &host, [&] {
        ShowState(row.index);
        Label16->SetCaption(row.file);
        repaint();
    });
    ReadThisRun[index] = true;
    FilesOfTable[index].Read(path);

    if (row.index == RowDat)
        Label12->SetCaption(QStringLiteral("0"));
    ShowFigures(row.index);
    for (Command c : EnabledByRead(row.index))
        guard.Enable(c);
    if (!read.note.empty())
        host.ShowMessage(read.note);
}
