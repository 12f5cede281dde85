// "results.txt": pours results.txt into the bunker and takes the next upload
// set of the target size out of it (BuildUploadSet).
#include "app/Unit1.h"
#include "app/Unit1_rows.h"
#include "app/key_filters.h"
#include "core/commands/upload_set.h"

using namespace kalvimo;

void TForm1::Btn_genResultsClick()
{
    UploadInputs inputs{tk::S(Edit1->Text()), CheckBox3->Checked(), {}, {}};
    for (const int index : {RowTxt, RowBunker})
        inputs.sources.push_back(
            {run_.Settings.SourceDir + tk::S(RowAt(index).file), &run_.FilesOfTable[static_cast<size_t>(index)]});
    if (const std::optional<Notice> refusal = CheckUploadSet(*store_, inputs))
        return ShowNotice(*refusal);

    RunCommand([&] {
        CommandGuard guard(*this);
        inputs.onStep = [this](UploadStep step) { ShowUploadStep(step); };
        WindowHost host(Gauge6); // Gauge6 stays hidden while the set is taken
        const UploadOutcome outcome = BuildUploadSet(*store_, inputs, &host);
        if (outcome.refusal)
            return ShowNotice(*outcome.refusal);
        ShowFigures(RowTxt);
        ShowFigures(RowBunker);
        tk::Application::ProcessMessagesNow();
    });
}

void TForm1::ShowUploadStep(UploadStep step)
{
    switch (step) {
    case UploadStep::Poured:
        MarkTxtAndBunkerLinked();
        for (const int index : {RowTxt, RowBunker}) {
            ShowFigures(index);
            ShowState(index);
        }
        repaint();
        break;
    case UploadStep::RankingBunker: Gauge6->ShowAtZero(); break;
    case UploadStep::BunkerRanked:
        Gauge6->hide();
        ShowState(RowBunker);
        break;
    case UploadStep::TakingSet:
        ShowUnsaved(RowTxt);
        ShowUnsaved(RowBunker);
        break;
    }
}

void TForm1::Edit1KeyPress(tk::KeyChar& key) { FilterMptsKey(Edit1->Text(), key); }
