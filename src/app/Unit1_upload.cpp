// "results.txt": pours results.txt into the bunker and takes the next upload
// set of the target size out of it.
#include "app/Unit1.h"
#include "app/Unit1_rows.h"
#include "core/errors.h"
#include "app/key_filters.h"
#include "core/storage/table_files.h"
#include "toolkit/colors.h"
#include "core/upload/bunker.h"
#include "core/upload/target.h"

using namespace kalvimo;

void TForm1::Btn_genResultsClick()
{
    ResultStore& s = *store_;
    std::vector<FileOfTable> sources;
    for (const int index : {RowTxt, RowBunker})
        sources.push_back({Settings.SourceDir + tk::S(RowAt(index).file), &FilesOfTable[static_cast<size_t>(index)]});
    const std::string unread = CheckReadBeforePouring(sources);
    if (!unread.empty()) {
        tk::Application::Boxes().ShowMessage(tk::Q(unread));
        return;
    }
    const UploadCheck check = CheckBeforePouring(s, tk::S(Edit1->Text()));
    if (check.refusal == UploadRefusal::BadTarget) {
        tk::Application::Boxes().MessageBox(this, tk::Q(check.message), QStringLiteral("Fehler"), tk::MsgIcon::Error);
        return;
    }
    if (check.refusal != UploadRefusal::None) {
        tk::Application::Boxes().ShowMessage(tk::Q(check.message));
        return;
    }

    RunCommand([&] {
        CommandGuard guard(*this);
        for (tk::Label* mark : {Label4, Label24, Label25, Label26})
            mark->hide();

        PourTxtIntoBunker(s);
        MarkTxtAndBunkerLinked();
        ShowFigures(RowTxt);
        ShowFigures(RowBunker);
        repaint();

        if (CheckBox3->Checked() && s.BunkerCount > 1) {
            Gauge6->ShowAtZero();
            RankTable(s.BunkerTable, s.BunkerCount, SortKey::Points, 6);
            Label25->hide();
            Label26->show();
            Gauge6->hide();
            CheckBox3->SetCaptionColor(tk::kRed);
        }

        int32_t target = 0;
        try {
            target = ParseTarget(tk::S(Edit1->Text()));
        } catch (const Error& e) {
            tk::Application::Boxes().MessageBox(this,
                                                QStringLiteral("%1\r\n%2").arg(tk::Q(e.KindName()), tk::Q(e.what())),
                                                QStringLiteral("Fehler"), tk::MsgIcon::Error);
            return;
        }
        if (!BunkerHoldsEnoughFor(s, target)) {
            tk::Application::Boxes().ShowMessage(tk::Q(kTooLittleInBunkerMessage));
            return;
        }
        CheckBox2->SetCaptionColor(tk::kRed);
        CheckBox3->SetCaptionColor(tk::kRed);

        WindowHost host(Gauge6); // Gauge6 stays hidden for this ranking
        TakeUploadSet(s, target, &host);

        ShowFigures(RowTxt);
        ShowFigures(RowBunker);
        tk::Application::ProcessMessagesNow();
    });
}

void TForm1::Edit1KeyPress(tk::KeyChar& key) { FilterMptsKey(Edit1->Text(), key); }
