// The result grid: its rows, the figure display rule and ranking a table.
#include <QString>

#include "app/Unit1.h"
#include "app/Unit1_rows.h"
#include "core/commands/rank_file_table.h"
#include "toolkit/colors.h"

using namespace kalvimo;

TForm1::Row TForm1::RowAt(int index)
{
    ResultStore& s = *store_;
    switch (index) {
    case RowDat:
        return {
            RowDat, QStringLiteral("results.dat"), s.Dat, CheckBox1, Label9, Label10, Label11, Label2, Label3, Gauge1,
            Gauge2};
    case RowTxt:
        return {
            RowTxt, QStringLiteral("results.txt"), s.Txt, CheckBox2, Label13, Label14, Label15, Label4, Label24, Gauge3,
            Gauge4};
    default:
        return {RowBunker, QStringLiteral("bunker.rst"),
                s.Bunker,  CheckBox3,
                Label17,   Label18,
                Label19,   Label25,
                Label26,   Gauge5,
                Gauge6};
    }
}

void TForm1::ShowFigures(int index)
{
    const Row row = RowAt(index);
    row.countLabel->SetCaption(WholeText(row.data.Figures.Count));
    row.bestLabel->SetCaption(BestText(row.data.Figures.Best));
    row.pointsLabel->SetCaption(TenthsText(row.data.Figures.Points));
}

void TForm1::ShowState(int index)
{
    const Row row = RowAt(index);
    row.percentMark->setVisible(row.data.Ranked == Ranked::ByPercent);
    row.pointsMark->setVisible(row.data.Ranked == Ranked::ByPoints);
    ShowUnsaved(index);
}

void TForm1::ShowUnsaved(int index)
{
    const Row row = RowAt(index);
    if (row.data.Unsaved)
        row.box->SetCaptionColor(tk::kRed);
    else
        row.box->SetCaptionWindowText();
}

ShownFigureTexts TForm1::ShownFigures() const
{
    return {Label9->Caption(),  Label11->Caption(), Label13->Caption(),
            Label15->Caption(), Label17->Caption(), Label19->Caption()};
}

QString TForm1::TargetText() const { return Edit1->Text(); }
void TForm1::SetTargetText(const QString& text) { Edit1->SetText(text); }

void TForm1::RankRow(int index, kalvimo::SortKey key)
{
    const Row row = RowAt(index);
    WindowHost host(key == kalvimo::SortKey::Percent ? row.percentGauge : row.pointsGauge);
    RankFileTable(*store_, row.Id(), key, &host);
}
