// The result grid: its rows, the figure display rule and ranking a table.
#include <QString>

#include "app/Unit1.h"
#include "app/Unit1_rows.h"
#include "core/ranking/rank_table.h"

using namespace kalvimo;

TForm1::Row TForm1::RowAt(int index)
{
    ResultStore& s = *store_;
    switch (index) {
    case RowDat:
        return {RowDat,
                QStringLiteral("results.dat"),
                CheckBox1,
                &s.DatTable,
                &s.DatCount,
                &s.DatBest,
                &s.DatPoints,
                Label9,
                Label10,
                Label11,
                Label2,
                Label3,
                Gauge1,
                Gauge2,
                1,
                2};
    case RowTxt:
        return {RowTxt,
                QStringLiteral("results.txt"),
                CheckBox2,
                &s.TxtTable,
                &s.TxtCount,
                &s.TxtBest,
                &s.TxtPoints,
                Label13,
                Label14,
                Label15,
                Label4,
                Label24,
                Gauge3,
                Gauge4,
                3,
                4};
    default:
        return {RowBunker,
                QStringLiteral("bunker.rst"),
                CheckBox3,
                &s.BunkerTable,
                &s.BunkerCount,
                &s.BunkerBest,
                &s.BunkerPoints,
                Label17,
                Label18,
                Label19,
                Label25,
                Label26,
                Gauge5,
                Gauge6,
                5,
                6};
    }
}

void TForm1::ShowFigures(int index)
{
    const Row row = RowAt(index);
    row.countLabel->SetCaption(WholeText(*row.count));
    row.bestLabel->SetCaption(BestText(*row.best));
    row.pointsLabel->SetCaption(TenthsText(*row.points));
}

ShownFigureTexts TForm1::ShownFigures() const
{
    return {Label9->Caption(),  Label11->Caption(), Label13->Caption(),
            Label15->Caption(), Label17->Caption(), Label19->Caption()};
}

QString TForm1::TargetText() const { return Edit1->Text(); }
void TForm1::SetTargetText(const QString& text) { Edit1->SetText(text); }

tk::Gauge* TForm1::GaugeForCode(SortKey key, int code) const
{
    // Each sort answers only the codes of its own column.
    if (key == SortKey::Percent) {
        switch (code) {
        case 1: return Gauge1;
        case 3: return Gauge3;
        case 5: return Gauge5;
        default: return nullptr;
        }
    }
    switch (code) {
    case 2: return Gauge2;
    case 4: return Gauge4;
    case 6: return Gauge6;
    default: return nullptr;
    }
}

void TForm1::RankTable(ResultTable& table, int32_t count, SortKey key, int gaugeCode, std::vector<uint8_t>* companion)
{
    WindowHost host(GaugeForCode(key, gaugeCode));
    std::span<uint8_t> side;
    if (companion)
        side = std::span<uint8_t>(*companion);
    kalvimo::RankTable(*store_, table, count,
                       key == SortKey::Percent ? kalvimo::SortKey::Percent : kalvimo::SortKey::Points, &host, side);
}
