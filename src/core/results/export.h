#pragma once
// A table's results in forms for other programs: CSV as spreadsheets read
// it (UTF-8, dot decimals, comma separators, RFC 4180 quoting), TSV and
// JSON. Each row is a result's position in the table, its percentage, its
// points (Mpts) and its design line. Also the order of a listing: the
// table's own or that of a ranking, as "Sortieren" would leave it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ranking/rank_table.h"
#include "core/results/result_table.h"
#include "core/results/writer.h"

namespace kalvimo {

enum class ExportFormat { Csv, Tsv, Json };

// A decimal number with a dot for other programs: the shortest digits that
// read back as the same double, no grouping, no exponent for the values of
// a result file (12.345678 -> "12.345678", 7.5 -> "7.5", 0 -> "0").
std::string MachineNumber(double v);
// Tenths of Mpts as Mpts with a dot: 12345 -> "1234.5", 12340 -> "1234", -7 -> "-0.7".
std::string MachineTenths(int64_t tenths);

// Text as valid UTF-8: every byte that begins no valid UTF-8 sequence
// becomes U+FFFD, so that a design line of another code page still gives a
// file the reading program accepts.
std::string ValidUtf8(std::string_view text);
// A CSV field: quoted when it holds a comma, a quote, CR or LF (or begins or
// ends with a blank), its quotes doubled.
std::string CsvField(std::string_view text);
// A TSV field: tabs, CR and LF become blanks (TSV has no quoting).
std::string TsvField(std::string_view text);
// A JSON string with its quotes: quote, backslash and control characters escaped.
std::string JsonString(std::string_view text);

// Positions 1..n of table[1..count] in the order of a listing: the first n
// positions in file order, or the positions of the first n results of the
// ranking by key, in the order RankTable leaves them. The table is not
// changed. n is cut to 0..count.
std::vector<int32_t> FileOrder(int32_t count, int32_t n);
std::vector<int32_t> RankedPositions(const ResultTable& table, int32_t count, SortKey key, int32_t n);

// The rows of table at positions, in that order, in format: a header line
// "position,percent,points,design" (tabs for TSV), then one line per
// result, each ended by CR LF for CSV and LF for TSV; JSON is an array of
// objects {"position", "percent", "points", "design"}. A position outside
// the table's capacity throws InternalError before anything is written.
void WriteExport(const ResultTable& table, std::span<const int32_t> positions, ExportFormat format, ByteSink& sink);

// Whether the file at path has the name of one of the program's own files
// (results.dat, results.txt, bunker.rst, results.dup, top1k.dat, mervo.rc;
// in any case of letters, as Windows takes names): an export or a picture
// never replaces one, where the client's results or the settings live.
bool IsOwnFileName(const std::string& path);
// The message that refuses it.
std::string OwnFileMessage(const std::string& path);

} // namespace kalvimo
