#include "core/results/history.h"

#include <algorithm>
#include <cmath>

#include "core/results/export.h"

namespace kalvimo {

std::vector<HistoryPoint> MakeHistory(const ResultTable& table, int32_t count)
{
    if (count <= 0)
        return {};
    const TResult* entries = table.Entries(count);
    std::vector<HistoryPoint> history(static_cast<size_t>(count));
    double best = entries[1].Percent;
    for (int32_t k = 1; k <= count; ++k) {
        best = std::max(best, entries[k].Percent);
        history[static_cast<size_t>(k - 1)] = {k, entries[k].Percent, entries[k].Points, best};
    }
    return history;
}

std::vector<HistoryColumn> ReduceHistory(const std::vector<HistoryPoint>& history, int32_t columns)
{
    const int64_t n = static_cast<int64_t>(history.size());
    const int64_t k = std::min<int64_t>(std::max(columns, 0), n);
    std::vector<HistoryColumn> reduced(static_cast<size_t>(k));
    for (int64_t c = 0; c < k; ++c) {
        const auto first = static_cast<size_t>(c * n / k);
        const auto last = static_cast<size_t>((c + 1) * n / k - 1);
        HistoryColumn& column = reduced[static_cast<size_t>(c)];
        column.First = history[first].Position;
        column.Last = history[last].Position;
        column.Min = column.Max = history[first].Percent;
        for (size_t i = first + 1; i <= last; ++i) {
            column.Min = std::min(column.Min, history[i].Percent);
            column.Max = std::max(column.Max, history[i].Percent);
        }
        column.Best = history[last].Best;
    }
    return reduced;
}

void WriteHistory(const std::vector<HistoryPoint>& history, HistoryFormat format, ByteSink& sink)
{
    std::string bytes;
    const auto flush = [&] {
        if (!bytes.empty())
            sink.Write(bytes.data(), bytes.size());
        bytes.clear();
    };
    const auto number = [format](double v) {
        return format == HistoryFormat::Json && !std::isfinite(v) ? std::string("null") : MachineNumber(v);
    };
    bytes += format == HistoryFormat::Csv ? "position,percent,points,best\r\n" : "[";
    const char* separator = "\n";
    for (const HistoryPoint& p : history) {
        if (format == HistoryFormat::Csv) {
            bytes += std::to_string(p.Position) + "," + number(p.Percent) + "," + MachineTenths(p.Points) + "," +
                     number(p.Best) + "\r\n";
        } else {
            bytes += std::string(separator) + "{\"position\":" + std::to_string(p.Position) +
                     ",\"percent\":" + number(p.Percent) + ",\"points\":" + MachineTenths(p.Points) +
                     ",\"best\":" + number(p.Best) + "}";
            separator = ",\n";
        }
        if (bytes.size() >= 256 * 1024)
            flush();
    }
    if (format == HistoryFormat::Json)
        bytes += "\n]\n";
    flush();
}

} // namespace kalvimo
