#pragma once
// Reader of the two-line result files.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/host.h"
#include "core/results/result_table.h"

namespace kalvimo {

// ReadResultFigures reads a file this many bytes at a time.
constexpr size_t kFiguresChunk = size_t{1} << 18;

// Lines of more than this make the reader warn (it reads on all the same).
constexpr int64_t kLineWarningLimit = 500000;
inline constexpr const char* kTooManyLinesMessage = "Achtung: results.dat ist zu groß\r\nSource anpassen!";

// What a read found besides its results.
struct ReadOutcome {
    int64_t Lines = 0; // lines of the file
    bool OddLineCount() const noexcept { return Lines % 2 == 1; }
};

// The note for a file whose last line belongs to no result.
std::string OddLineCountMessage(const std::string& fileName, int64_t lines);

// Reads the file at path into work[1..figures.Count] in file order. Only a
// regular file is read; anything else is refused with an IoError naming it.
// The lines of the results point into one block holding the file's bytes.
// figures.Count is set when the read ends; figures.Points is increased by the
// results' points, figures.Best raised to their highest percentage if that is
// greater.
// maxResults bounds how many results the caller's table can take (values above
// the work table's capacity count as that capacity); a file with more results
// throws a Capacity Error before anything is stored (after the line warning,
// which comes first), and before its bytes are read into memory: its lines
// are counted first when its size leaves room for too many. With an odd line count the last line is stored as
// work[figures.Count + 1].DesignLine when the work table has that entry, else
// dropped. host may be null. On any error figures.Count keeps the value passed
// in; after a failing score line figures.Points and figures.Best hold what the
// results before it (and, for Best, its own percentage when that was taken)
// added.
// Errors: IoError (cannot open/read), ConvertError (a number field),
// Error(Format) (a score line outside the format), RangeError (points or sum
// leave int32); the errors of a result name the file and the result, and
// text from the file in them is shown by ShownText (errors.h).
ReadOutcome ReadResultFile(const std::string& path, ResultTable& work, int32_t maxResults, Figures& figures,
                           Host* host);

// Reads the file at path into table as ReadResultFile into store.WorkTable
// (with table's capacity) followed by MoveFromWorkTable leaves them, with
// the same errors, messages and figures; on an error table is untouched and
// WorkTable holds what ReadResultFile left there. When every result of the
// file reads, they go straight into table, whose old records are not needed
// any more: no second set of records is held while the file is read.
ReadOutcome ReadResultFileInto(const std::string& path, ResultStore& store, ResultTable& table, Figures& figures,
                               Host* host);

// The figures ReadResultFile would give (figures.Count, figures.Points and
// figures.Best as it leaves them, on an error too), with the
// same warning and errors, without keeping the results: the file is read
// kFiguresChunk bytes at a time and its bytes are not kept. work is filled
// only on an error, as ReadResultFile leaves it then (the file is then read
// again, whole, for the error).
ReadOutcome ReadResultFigures(const std::string& path, ResultTable& work, int32_t maxResults, Figures& figures,
                              Host* host);

// ReadResultFigures for a file of any size: a file with more results than
// work's capacity gives its figures too (figures.Count up to the largest
// int32), read kFiguresChunk bytes at a time. Only a file with an error is read
// whole, with work's capacity, for the message ReadResultFile gives for it.
ReadOutcome ReadResultFiguresOfAnySize(const std::string& path, ResultTable& work, Figures& figures, Host* host);

// Hands the two lines of every result of the file at path, as ReadResultFile
// splits them, to each(design, score) in file order; the last line of an odd
// line count belongs to no result and is not handed. The file is read
// kFiguresChunk bytes at a time (more only for a result that does not fit)
// and nothing of it is kept: a view is valid only during its call. Stops at
// the first call that returns false, and returns false then. Only a regular
// file is read; anything else is refused with an IoError naming it, as
// ReadResultFile refuses it.
using ResultLines = std::function<bool(std::string_view design, std::string_view score)>;
bool StreamResults(const std::string& path, const ResultLines& each);

// Takes work[k].ScoreLine apart: sets Percent and Points, raises figures.Best,
// adds to figures.Points (figures.Count is left alone). The percentage is
// handled (and figures.Best raised) before the points.
// Throws as ReadResultFile does; fileName (when given) and k go into the
// messages. Without fileName the conversion messages are the bare ones.
void ParseScoreLine(ResultTable& work, int32_t k, Figures& figures, const std::string& fileName = {});

} // namespace kalvimo
