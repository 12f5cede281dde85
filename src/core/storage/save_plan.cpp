#include "storage/save_plan.h"

#include <algorithm>

namespace kalvimo {

void TableLinks::Link(size_t a, size_t b)
{
    const std::pair<size_t, size_t> pair{std::min(a, b), std::max(a, b)};
    if (std::find(pairs_.begin(), pairs_.end(), pair) == pairs_.end())
        pairs_.push_back(pair);
}

void TableLinks::SavedTogether(const std::vector<SaveRow>& rows)
{
    std::erase_if(pairs_, [&](const std::pair<size_t, size_t>& p) {
        return p.second < rows.size() && rows[p.first].ticked && rows[p.second].ticked;
    });
}

SavePlan PlanSave(const std::vector<SaveRow>& rows, const TableLinks& links)
{
    SavePlan plan;
    for (const SaveRow& row : rows) {
        if (!row.ticked)
            plan.actions.push_back(SaveAction::Leave);
        else if (row.count > 0)
            plan.actions.push_back(SaveAction::Write);
        else if (row.readThisRun)
            plan.actions.push_back(SaveAction::Delete);
        else
            plan.actions.push_back(SaveAction::Leave); // a file never loaded is left alone
    }
    for (const auto& [a, b] : links.Pairs()) {
        if (b >= rows.size() || rows[a].ticked == rows[b].ticked)
            continue;
        const SaveRow& saved = rows[a].ticked ? rows[a] : rows[b];
        const SaveRow& missing = rows[a].ticked ? rows[b] : rows[a];
        plan.refusal = "Results sind zwischen " + rows[a].file + " und " + rows[b].file +
                       " verschoben und stehen noch in keiner Datei. Beide müssen zusammen gesichert werden: "
                       "bitte auch \"" +
                       missing.file + "\" ankreuzen (nur " + saved.file +
                       " zu sichern würde Results verlieren).\r\nEs wurde nichts gesichert, alle Dateien sind "
                       "unverändert.";
        break;
    }
    return plan;
}

} // namespace kalvimo
