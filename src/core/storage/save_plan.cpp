#include "core/storage/save_plan.h"

#include <algorithm>

namespace kalvimo {

void TableLinks::Link(size_t a, size_t b)
{
    for (const Pair& p : pairs_)
        if ((p.a == a && p.b == b) || (p.a == b && p.b == a))
            return;
    pairs_.push_back({std::min(a, b), std::max(a, b)});
}

void TableLinks::ReadAgain(size_t row)
{
    for (Pair& p : pairs_) {
        p.aReadAgain = p.aReadAgain || p.a == row;
        p.bReadAgain = p.bReadAgain || p.b == row;
    }
    std::erase_if(pairs_, [](const Pair& p) { return p.aReadAgain && p.bReadAgain; });
}

void TableLinks::SavedTogether(const std::vector<SaveRow>& rows)
{
    std::erase_if(pairs_, [&](const Pair& p) { return p.b < rows.size() && rows[p.a].ticked && rows[p.b].ticked; });
}

SavePlan PlanSave(const std::vector<SaveRow>& rows, const TableLinks& links)
{
    SavePlan plan;
    for (const SaveRow& row : rows) {
        if (!row.ticked)
            plan.actions.push_back(SaveAction::Leave);
        else if (row.figures.Count > 0)
            plan.actions.push_back(SaveAction::Write);
        else if (row.readThisRun)
            plan.actions.push_back(SaveAction::Delete);
        else
            plan.actions.push_back(SaveAction::Leave); // a file never loaded is left alone
    }
    const char* const nothingSaved = "\r\nEs wurde nichts gesichert, alle Dateien sind unverändert.";
    for (const TableLinks::Pair& p : links.Pairs()) {
        if (p.b >= rows.size())
            continue;
        const SaveRow& a = rows[p.a];
        const SaveRow& b = rows[p.b];
        if (p.aReadAgain || p.bReadAgain) {
            // One of them holds its file's state again, the other still the
            // moved results: the other's file must not be replaced.
            const SaveRow& stale = p.aReadAgain ? b : a;
            const SaveRow& fresh = p.aReadAgain ? a : b;
            if (plan.actions[p.aReadAgain ? p.b : p.a] == SaveAction::Leave)
                continue;
            plan.refusal = fresh.file + " wurde neu eingelesen, " + stale.file +
                           " aber nicht: Results, die zwischen beiden verschoben waren, stünden sonst in keiner "
                           "Datei. Bitte auch \"" +
                           stale.file + "\" ankreuzen und neu einlesen (\"Daten lesen\")." + nothingSaved;
            break;
        }
        if (a.ticked == b.ticked)
            continue;
        const SaveRow& saved = a.ticked ? a : b;
        const SaveRow& missing = a.ticked ? b : a;
        plan.refusal = "Results sind zwischen " + a.file + " und " + b.file +
                       " verschoben und stehen noch in keiner Datei. Beide müssen zusammen gesichert werden: "
                       "bitte auch \"" +
                       missing.file + "\" ankreuzen (nur " + saved.file + " zu sichern würde Results verlieren)." +
                       nothingSaved;
        break;
    }
    return plan;
}

} // namespace kalvimo
