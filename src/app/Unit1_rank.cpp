// The two "Sortieren" commands and "Löschen", the removal of duplicates.
#include "app/Unit1.h"
#include "app/Unit1_rows.h"
#include "core/ranking/duplicates.h"
#include "core/ranking/removal.h"
#include "core/results/writer.h"
#include "core/storage/append_results.h"
#include "core/storage/save_set.h"
#include "core/storage/seen_files.h"
#include "toolkit/colors.h"

using namespace kalvimo;

namespace {
// In the working folder; every removal appends to it.
const char* const kDupFileName = "results.dup";
const char* const kNoDupsMessage =
    "Dups können nur entfernt werden, wenn für die results.dat gilt:\r\n\r\n  1. eingelesen\r\n  2. sortiert\r\n"
    "  3. ausgewählt\r\n\r\nund außerdem müssen auch Dups existieren ...";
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
            if (!row.box->Checked() || *row.count <= 1)
                continue;
            tk::Gauge* gauge = byPoints ? row.pointsGauge : row.percentGauge;
            gauge->ShowAtZero();
            repaint();
            RankTable(*row.table, *row.count, key, byPoints ? row.pointsCode : row.percentCode);
            if (index == RowDat)
                FindDuplicates(s, byPoints ? DupKey::Points : DupKey::Percent);
            gauge->hide();
            (byPoints ? row.pointsMark : row.percentMark)->show();
            (byPoints ? row.percentMark : row.pointsMark)->hide();
            row.box->SetCaptionColor(tk::kRed);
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
    ResultStore& s = *store_;
    if (!CheckBox1->Checked() || s.DupCount == 0) {
        tk::Application::Boxes().ShowMessage(tk::Q(kNoDupsMessage));
        return;
    }
    const bool percentMarkWasShown = !Label2->isHidden();
    int64_t appended = 0; // duplicates appended to results.dup
    int64_t held = 0;     // results in results.dup after that
    RunCommand([&] {
        CommandGuard guard(*this);
        Label2->hide();
        Gauge2->ShowAtZero();
        repaint();
        try {
            WindowHost writeHost;
            WindowHost rankHost(Gauge2);
            RemoveDuplicatesRound(
                s,
                [&](const ResultTable& dups, int32_t m) {
                    // This window never reads results.dup: what another
                    // program does to it matters only from the copy on.
                    SeenFiles dupSeen;
                    const ResultsAppend append(
                        kDupFileName, m, [&](ByteSink& sink) { WriteResults(dups, m, sink, &writeHost); }, &dupSeen,
                        &writeHost);
                    SaveAsWhole({append.Item()}, &writeHost, &dupSeen);
                    appended = append.Appended();
                    held = append.Held();
                },
                &rankHost);
            guard.Set(CmdButton2, s.DupCount > 0);
        } catch (...) {
            Gauge2->hide();
            Label2->setVisible(percentMarkWasShown);
            throw;
        }
        ShowFigures(RowDat);
        Label12->SetCaption(WholeText(s.DupCount));
        Gauge2->hide();
        Label3->show();
        CheckBox1->SetCaptionColor(tk::kRed);
        ShowDone({AppendedText(tk::Q(kDupFileName), appended, held)});
        tk::Application::ProcessMessagesNow();
    });
}
