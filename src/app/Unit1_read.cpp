// "Daten lesen": reads the ticked result files of the source folder.
#include "Unit1.h"
#include "Unit1_rows.h"
#include "results/reader.h"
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
        ResultStore& s = *store_;
        CommandGuard guard(*this);
        Label23->SetCaption(QStringLiteral("Reading"));
        Label23->SetFontColor(tk::kGreen);
        bool anyRead = false;
        for (int index = RowDat; index <= RowBunker; ++index) {
            // The box and the folder are looked at when the row's turn comes.
            const Row row = RowAt(index);
            const std::string path = Settings.SourceDir + tk::S(row.file);
            if (row.box->Checked())
                NoteBeforeRead(index, path); // what a later save must find there
            if (!tk::FileExists(tk::Q(path)) || !row.box->Checked())
                continue;
            anyRead = true;
            ReadThisRun[static_cast<size_t>(index)] = false;
            row.percentMark->hide();
            row.pointsMark->hide();
            *row.count = 0;
            *row.best = 0.0;
            *row.points = 0;
            if (index == RowDat)
                s.DupCount = 0;
            row.box->SetCaptionWindowText();
            Label16->SetCaption(row.file);
            repaint();

            WindowHost host;
            const ReadOutcome read =
                ReadResultFile(path, s.WorkTable, row.table->Capacity(), *row.count, *row.points, *row.best, &host);
            // Moved, not copied: WorkTable's entries are scratch and nothing reads them again.
            MoveFromWorkTable(s, *row.table, *row.count);
            ReadThisRun[static_cast<size_t>(index)] = true;

            if (index == RowDat) {
                Label12->SetCaption(QStringLiteral("0"));
                s.DupCount = 0;
            }
            ShowFigures(index);
            for (Command c : EnabledByRead(index))
                guard.Enable(c);
            if (read.OddLineCount())
                host.ShowMessage(OddLineCountMessage(tk::S(row.file), read.Lines));
        }
        // The scratch records of the reads are given back.
        s.WorkTable.ReleaseAll();
        Label16->SetCaption(QString());
        Label23->SetCaption(QString());
        if (anyRead)
            for (Command c : {CmdButton4, CmdButton5, CmdButton8})
                guard.Enable(c);
        tk::Application::ProcessMessagesNow();
    });
}
