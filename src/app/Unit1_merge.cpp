// "Aus anderem Ordner hinzufügen…": the results of another machine's folder
// in a row's table (MergeFolderIntoTable).
#include "app/Unit1.h"
#include "app/Unit1_rows.h"
#include "core/commands/merge_folder.h"

using namespace kalvimo;

bool TForm1::MayMergeInto(int row) const
{
    return row >= RowDat && row <= RowBunker && !CheckMergeInto(run_, static_cast<TableId>(row));
}

void TForm1::MergeFromFolder(int row)
{
    // Asked for while another command lets the window breathe: the buttons
    // are off then, and so is this.
    if (commandsRunning_ > 0 || row < RowDat || row > RowBunker)
        return;
    const auto id = static_cast<TableId>(row);
    if (const std::optional<Notice> refusal = CheckMergeInto(run_, id))
        return ShowNotice(*refusal);
    RunCommand([this, row, id] {
        CommandGuard guard(*this);
        const std::optional<QString> folder = tk::Application::Boxes().PickFolder(
            this, QStringLiteral("Ordner wählen, aus dem hinzugefügt wird"), FolderInEffect(run_.Settings.SourceDir));
        if (!folder)
            return;
        WindowHost host;
        const FolderMergeOutcome outcome = MergeFolderIntoTable(*store_, id, tk::S(*folder), run_, &host);
        if (outcome.refusal)
            return ShowNotice(*outcome.refusal);
        if (outcome.merged.Changed()) {
            ShowFigures(row);
            ShowState(row);
            if (row == RowDat) {
                Label12->SetCaption(WholeText(store_->DupCount));
                guard.Set(CmdButton2, store_->DupCount > 0);
            }
            // As after a read: the table can be ranked and saved.
            for (Command c : {CmdButton4, CmdButton5, CmdButton8})
                guard.Enable(c);
            for (Command c : EnabledByRead(row))
                guard.Enable(c);
        }
        tk::Application::Boxes().ShowMessage(tk::Q(outcome.done));
    });
}
