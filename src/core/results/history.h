#pragma once
// The history of a table: its results over their positions in the file as
// read (the client appends, so position is the order of production), with
// the best percentage reached so far, and its reduction to what a number
// of pixel columns can show.
#include <cstdint>
#include <vector>

#include "core/results/result_table.h"
#include "core/results/writer.h"

namespace kalvimo {

struct HistoryPoint {
    int32_t Position = 0;
    double Percent = 0.0;
    int32_t Points = 0; // tenths of Mpts
    double Best = 0.0;  // the highest Percent of positions 1..Position
};

// One point per result of table[1..count], in table order.
std::vector<HistoryPoint> MakeHistory(const ResultTable& table, int32_t count);

// What one pixel column of a chart shows: the results at positions
// First..Last, the lowest and highest Percent among them, and the running
// best at Last.
struct HistoryColumn {
    int32_t First = 0;
    int32_t Last = 0;
    double Min = 0.0;
    double Max = 0.0;
    double Best = 0.0;
};

// The history cut into min(columns, its size) columns of consecutive
// positions, as even as whole numbers allow (column c of k holds the points
// from c * n / k up to (c + 1) * n / k); none for columns <= 0. Linear in
// the history's size.
std::vector<HistoryColumn> ReduceHistory(const std::vector<HistoryPoint>& history, int32_t columns);

// The history as CSV (header "position,percent,points,best", CR LF line
// ends, dot decimals) or JSON (an array of objects with those names).
enum class HistoryFormat { Csv, Json };
void WriteHistory(const std::vector<HistoryPoint>& history, HistoryFormat format, ByteSink& sink);

} // namespace kalvimo
