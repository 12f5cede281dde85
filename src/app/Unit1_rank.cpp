// The two "Sortieren" commands and "Löschen", the removal of duplicates
// (RemoveOneDupRound).
#include "app/Unit1.h"
#include "app/Unit1_rows.h"
#include "core/commands/remove_duplicates.h"

using namespace kalvimo;

namespace {
// In the working folder; every removal appends to it.
const char* const kDupFileName = "results.dup";
} // namespace

void TForm1::Button4Click() { SortCommand(SortKey::Percent); }
void TForm1::Button5Click() { SortCommand(SortKey::Points); }

void TForm1::SortCommand(SortKey key)
{
    RunCommand([this, key] {
        ResultStore& s = *store_;
        const bool byPoints = key == SortKey::Points;
        CommandGuard guard(*this);
        for (int index = RowDat; index <= RowBunker; ++index) {
            const Row row = RowAt(index);
            if (!row.box->Checked() || row.data.Figures.Count <= 1)
                continue;
            tk::Gauge* gauge = byPoints ? row.pointsGauge : row.percentGauge;
            gauge->ShowAtZero();
            repaint();
            RankRow(index, key);
            gauge->hide();
            ShowState(index);
            if (index == RowDat) {
                Label12->SetCaption(WholeText(s.DupCount));
                if (s.DupCount > 0)
                    guard.Enable(CmdButton2);
            }
        }
        tk::Application::ProcessMessagesNow();
    });
}

void TForm1::Button2Click()
{
    if (const std::optional<Notice> refusal = CheckDupRound(*store_, CheckBox1->Checked()))
        return ShowNotice(*refusal);
    RunCommand([&] {
        CommandGuard guard(*this);
        Label2->hide();
        Gauge2->ShowAtZero();
        repaint();
        DupRoundOutcome outcome;
        try {
            WindowHost host(Gauge2);
            outcome = RemoveOneDupRound(*store_, CheckBox1->Checked(), kDupFileName, &host);
            guard.Set(CmdButton2, store_->DupCount > 0);
        } catch (...) {
            Gauge2->hide();
            ShowState(RowDat);
            throw;
        }
        ShowFigures(RowDat);
        Label12->SetCaption(WholeText(store_->DupCount));
        Gauge2->hide();
        ShowState(RowDat);
        ShowDone({tk::Q(outcome.done)});
        tk::Application::ProcessMessagesNow();
    });
}
