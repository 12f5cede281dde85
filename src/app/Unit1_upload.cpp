// "results.txt": pours results.txt into the bunker and takes the next upload
// set of the target size out of it.
#include <cmath>

#include "Unit1.h"
#include "Unit1_rows.h"
#include "errors.h"
#include "key_filters.h"
#include "numbers/convert.h"
#include "toolkit/colors.h"
#include "upload/choose_upload_set.h"

using namespace kalvimo;

namespace {
const char* const kNoData = "Keine Daten vorhanden (Daten einlesen?)";
const char* const kTooLittle = "Zu wenig Daten im Bunker";
const char* const kBunkerFull = "Der Bunker fasst höchstens 100000 Results; results.txt passt nicht mehr hinein.";
const char* const kTargetTooLarge = "Das Ziel '%1' Mpts ist zu groß.";

} // namespace

void TForm1::Btn_genResultsClick()
{
    ResultStore& s = *store_;
    if (s.BunkerCount == 0 && s.TxtCount == 0) {
        tk::Application::Boxes().ShowMessage(tk::Q(kNoData));
        return;
    }
    // Refusals that must come before anything changes.
    if (static_cast<int64_t>(s.BunkerCount) + s.TxtCount > s.BunkerTable.Capacity()) {
        tk::Application::Boxes().ShowMessage(tk::Q(kBunkerFull));
        return;
    }
    try {
        (void)CutToTenths(StrToFloat(tk::S(Edit1->Text())));
    } catch (const RangeError&) {
        tk::Application::Boxes().MessageBox(this, QString::fromUtf8(kTargetTooLarge).arg(Edit1->Text()),
                                            QStringLiteral("Fehler"), tk::MsgIcon::Error);
        return;
    } catch (const ConvertError&) {
        // Reported where the target is taken, after the pouring.
    }

    RunCommand([&] {
        SaveAndDisableCommands();
        for (tk::Label* mark : {Label4, Label24, Label25, Label26})
            mark->hide();

        for (int32_t i = 1; i <= s.TxtCount; ++i) {
            ++s.BunkerCount;
            s.BunkerTable[s.BunkerCount] = std::move(s.TxtTable[i]);
            s.TxtTable[i] = TResult{};
        }
        s.TxtCount = 0;
        s.BunkerPoints = CheckedAdd(s.BunkerPoints, s.TxtPoints);
        s.TxtPoints = 0;
        if (s.TxtBest > s.BunkerBest)
            s.BunkerBest = s.TxtBest;
        s.TxtBest = 0.0;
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
            target = CutToTenths(StrToFloat(tk::S(Edit1->Text())));
        } catch (const Error& e) {
            tk::Application::Boxes().MessageBox(this, QStringLiteral("%1\r\n%2").arg(tk::Q(e.KindName()), tk::Q(e.what())),
                                                QStringLiteral("Fehler"), tk::MsgIcon::Error);
            RestoreCommands();
            return;
        }

        const int32_t n = s.BunkerCount;
        bool tooLittle = n < 20 || s.BunkerPoints < target;
        if (!tooLittle) {
            int64_t lastEleven = 0;
            for (int32_t j = n - 10; j <= n; ++j)
                lastEleven += s.BunkerTable[j].Points;
            tooLittle = target < lastEleven;
        }
        if (tooLittle) {
            tk::Application::Boxes().ShowMessage(tk::Q(kTooLittle));
            RestoreCommands();
            return;
        }
        CheckBox2->SetCaptionColor(tk::kRed);
        CheckBox3->SetCaptionColor(tk::kRed);

        std::vector<int32_t> points(static_cast<size_t>(n));
        for (int32_t j = 1; j <= n; ++j)
            points[static_cast<size_t>(j - 1)] = s.BunkerTable[j].Points;
        const UploadSet set = ChooseUploadSet(points, target);

        // The taken entries are marked, ranked along with the rest, and
        // exactly they leave the bunker.
        std::vector<uint8_t> taken(static_cast<size_t>(n) + 1, 0);
        s.TxtCount = static_cast<int32_t>(set.positions.size());
        s.TxtPoints = set.sum;
        for (int32_t k = 1; k <= s.TxtCount; ++k) {
            const int32_t at = set.positions[static_cast<size_t>(k - 1)];
            s.TxtTable[k] = s.BunkerTable[at];
            s.BunkerTable[at].Points = 0;
            taken[static_cast<size_t>(at)] = 1;
        }
        s.TxtBest = GreatestPercent(s.TxtTable, s.TxtCount);

        RankTable(s.BunkerTable, n, SortKey::Points, 6, &taken);
        s.BunkerCount = KeepUnmarked(s.BunkerTable, n, taken);
        s.BunkerBest = GreatestPercent(s.BunkerTable, s.BunkerCount);
        s.BunkerPoints = CheckedSub(s.BunkerPoints, s.TxtPoints);

        ShowFigures(RowTxt);
        ShowFigures(RowBunker);
        tk::Application::ProcessMessagesNow();
        RestoreCommands();
    });
}

void TForm1::Edit1KeyPress(char& key) { FilterMptsKey(Edit1->Text(), key); }
