// "Daten sichern" and "Top1k sichern".
#include "Unit1.h"
#include "Unit1_rows.h"
#include "numbers/convert.h"
#include "ranking/duplicates.h"
#include "results/writer.h"
#include "toolkit/colors.h"
#include "toolkit/safe_file.h"

using namespace kalvimo;

namespace {
const char* const kMismatchMessage = "Hier stimmt was nicht, bitte Daten neu einlesen!";
const char* const kTooFewForTop1k =
    "Die results.dat enthält weniger als 1000 Results.\r\nWie soll ich damit eine Top1k-Datei erstellen???";
constexpr int32_t kTop1kCount = 1000;
} // namespace

void TForm1::Button8Click()
{
    RunCommand([this] {
        SaveAndDisableCommands();
        // The grid must still show what the tables hold.
        for (int index = RowDat; index <= RowBunker; ++index) {
            const Row row = RowAt(index);
            if (WholeText(*row.count) != row.countLabel->Caption()) {
                tk::Application::Boxes().MessageBox(this, tk::Q(kMismatchMessage), QStringLiteral("Fehler"),
                                                    tk::MsgIcon::Error);
                Button1->setEnabled(true);
                guardEngaged_ = false;
                return;
            }
        }
        Label23->SetCaption(QStringLiteral("Saving"));
        Label23->SetFontColor(tk::kRed);
        for (int index = RowDat; index <= RowBunker; ++index) {
            const Row row = RowAt(index);
            if (!row.box->Checked())
                continue;
            const QString path = tk::Q(Settings.DestDir) + row.file;
            Label16->SetCaption(row.file);
            repaint();
            if (*row.count > 0) {
                WindowHost host;
                const ResultTable& table = *row.table;
                const int32_t n = *row.count;
                tk::WriteFileSafely(path, [&](ByteSink& sink) { WriteResults(table, n, sink, &host); });
            } else if (ReadThisRun[static_cast<size_t>(index)]) {
                // Only a table read in this run that has become empty stands
                // for an empty file; a file never loaded is left alone.
                tk::DeleteFileQuietly(path);
            }
            row.box->SetCaptionWindowText();
        }
        Label23->SetCaption(QString());
        Label16->SetCaption(QString());
        tk::Application::ProcessMessagesNow();
        RestoreCommands();
    });
}

void TForm1::Button7Click()
{
    ResultStore& s = *store_;
    if (s.DatCount < kTop1kCount) {
        tk::Application::Boxes().ShowMessage(tk::Q(kTooFewForTop1k));
        return;
    }
    RunCommand([&] {
        SaveAndDisableCommands();
        Label23->SetCaption(QStringLiteral("Saving"));
        Label23->SetFontColor(tk::kRed);
        if (Label2->isHidden()) {
            Gauge1->ShowAtZero();
            RankTable(s.DatTable, s.DatCount, SortKey::Percent, 1);
            FindDuplicates(s, DupKey::Percent);
            Gauge1->hide();
            Label2->show();
            Label3->hide();
            Label12->SetCaption(WholeText(s.DupCount));
            CheckBox1->SetCaptionColor(tk::kRed);
            if (s.DupCount > 0)
                s.CommandEnabled[CmdButton2] = true;
        }
        Label16->SetCaption(QStringLiteral("top1k.dat"));
        repaint();
        WindowHost host;
        tk::WriteFileSafely(QStringLiteral("top1k.dat"),
                            [&](ByteSink& sink) { WriteResults(s.DatTable, kTop1kCount, sink, &host); });
        Label23->SetCaption(QString());
        Label16->SetCaption(QString());
        tk::Application::ProcessMessagesNow();
        RestoreCommands();
    });
}
