#include "core/results/reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#if defined(__SSE2__) && !defined(KALVIMO_PORTABLE_FALLBACKS)
#include <emmintrin.h>
#endif

#include "core/compiler.h"
#include "core/errors.h"
#include "core/numbers/convert.h"
#include "core/parallel.h"
#include "core/platform/platform.h"
#include "core/results/text_file.h"
#include "core/speed_devices.h"
#include "core/storage/seen_files.h"

namespace kalvimo {

namespace {

std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Where(const std::string& fileName, int32_t k)
{
    return (fileName.empty() ? std::string() : " in " + fileName) + ", Result " + std::to_string(k);
}

[[noreturn]] void ThrowFormat(const std::string& fileName, int32_t k, std::string_view line)
{
    throw FormatError("Ungültige Punktezeile" + Where(fileName, k) + ": '" + ShownText(line) + "'");
}

// The conversion message with the text from the file made readable.
[[noreturn]] void ThrowNotAFloat(std::string_view field)
{
    throw ConvertError("'" + ShownText(field) + "' ist kein gültiger Gleitkommawert");
}

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Six digits after the point, as a number.
bool SixDigits(const char* p, int64_t& value)
{
    int64_t v = 0;
    for (int i = 0; i < 6; ++i) {
        if (!IsDigit(p[i]))
            return false;
        v = v * 10 + (p[i] - '0');
    }
    value = v;
    return true;
}

// The percentage field (8 or 9 characters, the point at 2 or 3). The usual
// form, all digits around the point, is computed directly: the digits make
// an exact integer, and dividing it by 10^6 rounds it once, just as the
// conversion of the decimal text does. Anything else goes through StrToFloat.
double PercentOf(const char* s, bool oneDigit)
{
    int64_t fraction = 0;
    if (oneDigit) {
        if (IsDigit(s[0]) && SixDigits(s + 2, fraction))
            return static_cast<double>((s[0] - '0') * 1000000 + fraction) / 1e6;
    } else if (IsDigit(s[0]) && IsDigit(s[1]) && SixDigits(s + 3, fraction)) {
        return static_cast<double>(((s[0] - '0') * 10 + (s[1] - '0')) * 1000000 + fraction) / 1e6;
    }
    char field[9];
    const size_t length = oneDigit ? 8 : 9;
    std::memcpy(field, s, length);
    field[oneDigit ? 1 : 2] = ',';
    try {
        return StrToFloat(std::string_view(field, length));
    } catch (const ConvertError&) {
        ThrowNotAFloat(std::string_view(field, length));
    }
}

// The points field without its parentheses, in tenths. The usual form,
// digits, any character as the point, one digit, is computed directly when
// it has at most 15 digits before the point (then the value times ten is
// exact and its rounding gives these digits); anything else goes through
// StrToTenths with the comma put in.
int32_t TenthsOf(const char* p, size_t length)
{
    if (length >= 3 && length <= 17 && IsDigit(p[length - 1])) {
        int64_t tenths = 0;
        bool digits = true;
        for (size_t i = 0; i + 2 < length && digits; ++i) {
            digits = IsDigit(p[i]);
            tenths = tenths * 10 + (p[i] - '0');
        }
        if (digits) {
            tenths = tenths * 10 + (p[length - 1] - '0');
            if (tenths > INT32_MAX)
                throw RangeError();
            return static_cast<int32_t>(tenths);
        }
    }
    std::string field(p, length);
    field[length - 2] = ',';
    double mpts;
    try {
        mpts = StrToFloat(field);
    } catch (const ConvertError&) {
        ThrowNotAFloat(field);
    }
    return RoundToTenths(mpts);
}

// The first occurrence of " Mpts)" in s.
size_t FindMptsEnd(std::string_view s)
{
    static constexpr std::string_view kClose = " Mpts)";
    size_t from = 0;
    while (from + kClose.size() <= s.size()) {
        const void* hit = std::memchr(s.data() + from, 'M', s.size() - from);
        if (!hit)
            return std::string_view::npos;
        const size_t m = static_cast<size_t>(static_cast<const char*>(hit) - s.data());
        if (m >= 1 && m + 5 <= s.size() && s[m - 1] == ' ' && s.compare(m, 5, "Mpts)") == 0)
            return m - 1;
        from = m + 1;
    }
    return std::string_view::npos;
}

// Takes the score line s of result k apart into result's numbers.
void ParseScore(std::string_view s, TResult& result, int32_t k, int32_t& pointsSum, double& best,
                const std::string& fileName)
{
    // Percentage: "d.dddddd" (8 characters) when character 2 is the point,
    // else "dd.dddddd" (9 characters) with character 3 taken as the point.
    const bool oneDigit = s.size() >= 2 && s[1] == '.';
    if (s.size() < (oneDigit ? 8u : 9u))
        ThrowFormat(fileName, k, s);
    result.Percent = PercentOf(s.data(), oneDigit);
    if (result.Percent > best)
        best = result.Percent;

    // Points: between the first "(" and the first " Mpts)", one decimal,
    // the second-to-last character taken as the point.
    const size_t close = FindMptsEnd(s);
    const size_t open = s.find('(');
    if (close == std::string_view::npos || open == std::string_view::npos || open > close || close - open - 1 < 2)
        ThrowFormat(fileName, k, s);
    result.Points = TenthsOf(s.data() + open + 1, close - open - 1);
    int32_t sum;
    if (AddOverflows(pointsSum, result.Points, &sum))
        throw RangeError();
    pointsSum = sum;
}

// ParseScore with the file and the result put in front of the messages of
// conversions and overflows.
void ParseScoreIn(std::string_view s, TResult& result, int32_t k, int32_t& pointsSum, double& best,
                  const std::string& fileName)
{
    if (fileName.empty())
        return ParseScore(s, result, k, pointsSum, best, fileName);
    try {
        ParseScore(s, result, k, pointsSum, best, fileName);
    } catch (const ConvertError& e) {
        throw ConvertError("Fehler" + Where(fileName, k) + ": " + e.what());
    } catch (const RangeError& e) {
        throw RangeError("Fehler" + Where(fileName, k) + ": " + e.what());
    }
}

// The same for the score line the result holds.
void ParseScoreIn(TResult& result, int32_t k, int32_t& pointsSum, double& best, const std::string& fileName)
{
    ParseScoreIn(result.ScoreLine.View(), result, k, pointsSum, best, fileName);
}

#if defined(__SSE2__) && !defined(KALVIMO_PORTABLE_FALLBACKS)
// The line-end bytes (CR and LF) of data[at, at + 16), one bit each.
inline uint64_t EndMask16(const char* data, size_t at)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    return static_cast<unsigned>(_mm_movemask_epi8(ends));
}

inline uint64_t EndMask64(const char* data, size_t at)
{
    return EndMask16(data, at) | EndMask16(data, at + 16) << 16 | EndMask16(data, at + 32) << 32 |
           EndMask16(data, at + 48) << 48;
}
#endif

// A buffer cut into parts of about equal size (as many as PartsFor says),
// with the line ends of each counted, on a processor each.
struct CountedParts {
    size_t parts = 1;
    size_t at[kMaxParts + 1] = {}; // part k is [at[k], at[k + 1])
    int64_t ends[kMaxParts] = {};  // line ends in part k
    int64_t lines = 0;             // lines of the buffer: a line end at the very
                                   // end starts no further line, and a last line
                                   // without a line end counts too
};

CountedParts CountLines(const char* data, size_t size)
{
    CountedParts c;
    c.parts = PartsFor(size);
    for (size_t k = 0; k <= c.parts; ++k)
        c.at[k] = size / c.parts * k + (k == c.parts ? size % c.parts : 0);
    RunParts(c.parts, [&](size_t k) { c.ends[k] = CountLineEnds(data, c.at[k], c.at[k + 1]); });
    for (size_t k = 0; k < c.parts; ++k)
        c.lines += c.ends[k];
    if (size > 0 && data[size - 1] != '\n' && data[size - 1] != '\r')
        ++c.lines;
    return c;
}

// The line-end bytes (CR and LF) of a buffer, looked at 64 bytes at a time:
// End(from) is the first at or after from, or size when there is none.
// from must not decrease from one call to the next, so that each block of
// the buffer is looked at once.
class LineEndFinder {
public:
    LineEndFinder(const char* data, size_t size) : data_(data), size_(size), wide_(Uses(Device::Finder64)) {}

    size_t End(size_t from)
    {
        if (from >= size_)
            return size_;
        if (!wide_) {
            while (from < size_ && data_[from] != '\r' && data_[from] != '\n')
                ++from;
            return from;
        }
        const size_t base = from - from % 64;
        if (!loaded_ || base != base_) {
            base_ = base;
            mask_ = MaskAt(base_);
            loaded_ = true;
        }
        uint64_t mask = mask_ & (~uint64_t{0} << (from - base_));
        while (mask == 0) {
            base_ += 64;
            if (base_ >= size_)
                return size_;
            mask_ = MaskAt(base_);
            mask = mask_;
        }
        return base_ + static_cast<size_t>(std::countr_zero(mask));
    }

private:
    // The line-end bytes of [base, base + 64), cut at the buffer's end.
    uint64_t MaskAt(size_t base) const
    {
#if defined(__SSE2__) && !defined(KALVIMO_PORTABLE_FALLBACKS)
        if (base + 64 <= size_)
            return EndMask64(data_, base);
#endif
        uint64_t mask = 0;
        for (size_t i = base; i < size_ && i < base + 64; ++i)
            if (data_[i] == '\r' || data_[i] == '\n')
                mask |= uint64_t{1} << (i - base);
        return mask;
    }

    const char* data_;
    size_t size_;
    const bool wide_; // 64 bytes at a time, or the plain byte loop (KALVIMO_PLAIN=finder64)
    size_t base_ = 0;
    uint64_t mask_ = 0;
    bool loaded_ = false;
};

// Where the line after the one ending at end starts.
size_t NextStart(const char* data, size_t size, size_t end)
{
    if (end >= size)
        return size;
    return data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? end + 2 : end + 1;
}

// The results of a buffer one after the other, found as they are walked:
// after Next(), the result's design line is [design, designEnd) and its
// score line [score, scoreEnd). Only lines the buffer holds are walked.
class ResultWalk {
public:
    // From the result whose design line starts at start.
    ResultWalk(const char* data, size_t size, size_t start = 0)
        : data_(data), size_(size), ends_(data, size), next_(start)
    {}
    // Steps to the next result.
    void Next()
    {
        design = next_;
        designEnd = ends_.End(design);
        score = NextStart(data_, size_, designEnd);
        scoreEnd = ends_.End(score);
        next_ = NextStart(data_, size_, scoreEnd);
    }
    // Where the line after the last result stepped to starts.
    size_t After() const { return next_; }

    size_t design = 0, designEnd = 0, score = 0, scoreEnd = 0;

private:
    const char* data_;
    size_t size_;
    LineEndFinder ends_;
    size_t next_ = 0;
};

// Gives entries[1..n] the lines of the results and then hands each to
// each(result, k); returns where the line after the last result starts.
template <typename LineAt, typename Each>
size_t FillLines(TResult* entries, int32_t n, const char* data, size_t size, LineAt lineAt, Each each)
{
    ResultWalk at(data, size);
    for (int32_t k = 1; k <= n; ++k) {
        at.Next();
        TResult& result = entries[k];
        result.DesignLine = lineAt(at.design, at.designEnd, k);
        result.ScoreLine = lineAt(at.score, at.scoreEnd, k);
        each(result, k);
    }
    return at.After();
}

// Whether the score line of result k, size bytes at data, reads: taken
// apart as the read into a table would, raising highest and adding to sum,
// without keeping it.
bool ScoreReads(const char* data, size_t size, int32_t k, int32_t& sum, double& highest, const std::string& fileName)
{
    TResult scratch;
    try {
        ParseScoreIn(std::string_view(data, size), scratch, k, sum, highest, fileName);
    } catch (const Error&) {
        return false;
    }
    return true;
}

// Takes the score line of every result apart, raising highest and adding to
// sum; false at the first result that does not read (sum and highest then
// hold what the results before it gave).
bool TakeScoresApart(const FileBlock& file, const std::string& fileName, int32_t n, int32_t& sum, double& highest,
                     Host* host)
{
    ResultWalk at(file.Data(), file.Size());
    for (int32_t k = 1; k <= n; ++k) {
        at.Next();
        if (at.designEnd - at.design > Line::kMaxSize || at.scoreEnd - at.score > Line::kMaxSize ||
            !ScoreReads(file.Data() + at.score, at.scoreEnd - at.score, k, sum, highest, fileName))
            return false;
        host->ProcessMessages();
    }
    return true;
}

// Takes every score line of the file apart; when all of them read, fills
// target[1..n] (when given) with the results and their figures, raises best
// and adds to pointsSum as the read into work would, and returns true.
// Returns false, with nothing changed, at the first result that does not
// read (the read into work then meets the same error there).
// The figures are not kept between the check and the filling: each score
// line is taken apart once more as its record is filled, so that no set of
// figures for the whole file is held beside the tables.
// after is set to where the line after the last result starts.
template <typename LineAt>
bool ReadWhole(ResultTable* target, const FileBlock& file, const std::string& fileName, int32_t n, int32_t& pointsSum,
               double& best, Host* host, LineAt lineAt, size_t& after)
{
    int32_t sum = pointsSum;
    double highest = best;
    if (!TakeScoresApart(file, fileName, n, sum, highest, host))
        return false;
    // Every result reads: the target's old records are no longer needed
    // and are replaced where they are.
    after = 0;
    if (target && n > 0) {
        int32_t again = 0;
        double top = 0;
        after = FillLines(target->Entries(n), n, file.Data(), file.Size(), lineAt,
                          [&](TResult& result, int32_t k) { ParseScoreIn(result, k, again, top, fileName); });
    }
    pointsSum = sum;
    best = highest;
    return true;
}

// The first result whose design line starts at or after from, when
// endsBefore line ends stand before from: its number (n + 1 when there is
// none among the n results) and, in start, where it starts.
int32_t FirstResultFrom(const char* data, size_t size, size_t from, int64_t endsBefore, int32_t n, size_t& start)
{
    LineEndFinder ends(data, size);
    int64_t line = endsBefore; // the number of the line at start, from 0
    if (from == 0 || data[from - 1] == '\n' || (data[from - 1] == '\r' && data[from] != '\n')) {
        start = from;
    } else if (data[from - 1] == '\r') {
        start = from + 1; // the LF of a CR LF
    } else {
        start = NextStart(data, size, ends.End(from));
        ++line;
    }
    if (line % 2 == 1) {
        start = NextStart(data, size, ends.End(start));
        ++line;
    }
    return line / 2 >= n ? n + 1 : static_cast<int32_t>(line / 2 + 1);
}

// Fills entries[1..n], all empty before, with the results of the buffer and
// takes their score lines apart, on a processor for each part of counted.
// True when every result reads and the points sum stays within int32 after
// every result: pointsSum and best are then as the read one result after
// the other leaves them, and after is where the line after the last result
// starts. False, with pointsSum and best unchanged, at any error: the
// entries then hold lines of the file, each counted, for the read one after
// the other to replace.
bool FillInParts(TResult* entries, int32_t n, const FileBlock& file, const CountedParts& counted,
                 const std::string& fileName, int32_t& pointsSum, double& best, size_t& after)
{
    const char* data = file.Data();
    const size_t size = file.Size();
    struct Run {
        int32_t first = 1;
        size_t start = 0;
        int64_t sum = 0, low = 0, high = 0; // the points, and the least and most of their running sum
        double best = -std::numeric_limits<double>::infinity();
        uint32_t lines = 0; // lines made
        size_t after = 0;
        bool failed = false;
    };
    Run runs[kMaxParts + 1];
    int64_t endsBefore = 0;
    for (size_t k = 0; k < counted.parts; ++k) {
        if (k > 0)
            runs[k].first = FirstResultFrom(data, size, counted.at[k], endsBefore, n, runs[k].start);
        endsBefore += counted.ends[k];
    }
    runs[counted.parts].first = n + 1;
    RunParts(counted.parts, [&](size_t k) noexcept {
        Run& run = runs[k];
        try {
            ResultWalk at(data, size, run.start);
            auto line = [&](size_t from, size_t to) {
                if (to - from > Line::kMaxSize)
                    throw FormatError("Zeile zu lang");
                run.lines += to > from ? 1 : 0;
                return Line::Uncounted(file.Block(), data + from, to - from);
            };
            for (int32_t r = run.first; r < runs[k + 1].first; ++r) {
                at.Next();
                TResult& result = entries[r];
                result.DesignLine = line(at.design, at.designEnd);
                result.ScoreLine = line(at.score, at.scoreEnd);
                int32_t alone = 0;
                ParseScoreIn(result, r, alone, run.best, fileName);
                run.sum += result.Points;
                run.low = std::min(run.low, run.sum);
                run.high = std::max(run.high, run.sum);
            }
            run.after = at.After();
        } catch (...) {
            run.failed = true;
        }
    });
    bool whole = true;
    int64_t sum = pointsSum;
    double highest = best;
    for (size_t k = 0; k < counted.parts; ++k) {
        const Run& run = runs[k];
        blocks::RetainMany(file.Block(), run.lines);
        if (run.failed || sum + run.low < INT32_MIN || sum + run.high > INT32_MAX)
            whole = false;
        sum += run.sum;
        if (run.best > highest)
            highest = run.best;
        if (run.first < runs[k + 1].first)
            after = run.after;
    }
    if (!whole)
        return false;
    pointsSum = static_cast<int32_t>(sum);
    best = highest;
    return true;
}

// With target given, the results go straight into it when every one of
// them reads (*direct is then set): every score line is first taken apart,
// and only when none fails are the target's records replaced. Otherwise,
// and without a target, they go into work as the read goes, which stops
// with the error at the failing result.
// With figuresOnly, a file whose results all read gives its figures and
// stores nothing; one with an error is read into work as without it.
ReadOutcome ReadLines(const FileBlock& file, const std::string& fileName, ResultTable& work, int32_t maxResults,
                      int32_t& count, int32_t& pointsSum, double& best, Host* host, ResultTable* target, bool* direct,
                      bool figuresOnly)
{
    const char* data = file.Data();
    const size_t size = file.Size();
    const int32_t room = std::clamp(maxResults, 0, work.Capacity());

    ReadOutcome outcome;
    const CountedParts counted = CountLines(data, size);
    outcome.Lines = counted.lines;
    if (outcome.Lines > kLineWarningLimit)
        host->ShowMessage(kTooManyLinesMessage);

    const int64_t results = outcome.Lines / 2;
    if (results > room)
        throw CapacityError(fileName + " enthält " + std::to_string(results) + " Results, Platz ist nur für " +
                            std::to_string(room) + ".");

    const auto n = static_cast<int32_t>(results);
    const bool storeLoneLine = outcome.OddLineCount() && n < work.Capacity();
    auto lineAt = [&](size_t start, size_t end, int32_t k) {
        if (end - start > Line::kMaxSize)
            throw FormatError("Zeile zu lang" + Where(fileName, k));
        return Line::InBlock(file.Block(), data + start, end - start);
    };
    // The last line of an odd line count belongs to no result. It is kept as
    // the next design line when the work table has room for it.
    auto storeLone = [&](size_t start) {
        if (storeLoneLine)
            work.Entries(n + 1)[n + 1].DesignLine = lineAt(start, LineEndFinder(data, size).End(start), n + 1);
    };

    size_t after = 0;
    if ((figuresOnly || target) && ReadWhole(target, file, fileName, n, pointsSum, best, host, lineAt, after)) {
        if (target) {
            storeLone(after);
            *direct = true;
        }
        count = n;
        return outcome;
    }

    // Into a table with no entries yet, a large file is taken apart on
    // several processors at once, with one message round at the end.
    const bool empty = work.Used() == 0;
    TResult* entries = work.Entries(n + (storeLoneLine ? 1 : 0));
    if (empty && counted.parts > 1 && n > 0 && Uses(Device::FillParallel) &&
        FillInParts(entries, n, file, counted, fileName, pointsSum, best, after)) {
        host->ProcessMessages();
        storeLone(after);
        count = n;
        return outcome;
    }
    after = FillLines(entries, n, data, size, lineAt, [&](TResult& result, int32_t k) {
        ParseScoreIn(result, k, pointsSum, best, fileName);
        host->ProcessMessages();
    });
    storeLone(after);
    count = n;
    return outcome;
}

// What the figures-only read takes from a file it streams.
struct StreamedFigures {
    int64_t lines = 0;
    int32_t results = 0;
    int32_t sum = 0;
    double best = 0;
};

// Streams the file at path through a buffer of kFiguresChunk bytes (larger
// only for a result that does not fit) and hands each result to
// each(design, score, lone) as the whole-file read splits its lines: the two
// lines of a result, or for the last line of an odd line count that line
// alone (lone, with an empty score). A result is handed once the ends of its
// lines are known: their line ends are in the buffer, and for a CR the byte
// after it (whether it is a CR LF). Returns false as soon as each does.
template <typename Each>
bool StreamLinePairs(const std::string& path, Each each)
{
    FileReader file(path);
    std::vector<char> buffer(kFiguresChunk);
    size_t have = 0;
    for (bool end = false; !end;) {
        if (have == buffer.size())
            buffer.resize(2 * buffer.size());
        const size_t got = file.Read(buffer.data() + have, buffer.size() - have);
        end = got == 0;
        have += got;
        const char* data = buffer.data();
        LineEndFinder ends(data, have);
        const auto known = [&](size_t stop) {
            return end || (stop != have && (data[stop] != '\r' || stop + 1 != have));
        };
        const auto text = [&](size_t from, size_t to) { return std::string_view(data + from, to - from); };
        size_t at = 0; // where the next result starts
        while (at < have) {
            const size_t designEnd = ends.End(at);
            if (!known(designEnd))
                break;
            const size_t score = NextStart(data, have, designEnd);
            if (score == have) {
                if (!end)
                    break; // its score line is still to come
                if (!each(text(at, designEnd), std::string_view(), true))
                    return false;
                at = have;
                break;
            }
            const size_t scoreEnd = ends.End(score);
            if (!known(scoreEnd))
                break;
            if (!each(text(at, designEnd), text(score, scoreEnd), false))
                return false;
            at = NextStart(data, have, scoreEnd);
        }
        // The start of a result not yet complete goes to the front.
        std::memmove(buffer.data(), data + at, have - at);
        have -= at;
    }
    return true;
}

// Streams the file at path, counting its lines as CountLines does and taking
// every score line apart as the whole-file read does, raising f.best and
// adding to f.sum. True when every result reads and they fit in room; false
// at the first that does not, or at the first result beyond room: the
// whole-file read then meets the same error and gives its message.
bool StreamFigures(const std::string& path, const std::string& fileName, int32_t room, Host* host, StreamedFigures& f)
{
    return StreamLinePairs(path, [&](std::string_view design, std::string_view score, bool lone) {
        f.lines += lone ? 1 : 2;
        if (design.size() > Line::kMaxSize || score.size() > Line::kMaxSize)
            return false;
        if (lone)
            return true;
        if (f.results == room || !ScoreReads(score.data(), score.size(), ++f.results, f.sum, f.best, fileName))
            return false;
        host->ProcessMessages();
        return true;
    });
}

} // namespace

std::string OddLineCountMessage(const std::string& fileName, int64_t lines)
{
    return fileName + " hat eine ungerade Zahl von Zeilen (" + std::to_string(lines) +
           "): Die letzte Zeile gehört zu keinem Result (vielleicht schreibt der Client sie gerade). Damit sie nicht "
           "verloren geht, ersetzt Kalvimo die Datei nicht, bis sie wieder eine gerade Zahl von Zeilen hat und neu "
           "eingelesen ist.";
}

void ParseScoreLine(ResultTable& work, int32_t k, Figures& figures, const std::string& fileName)
{
    ParseScoreIn(work[k], k, figures.Points, figures.Best, fileName);
}

namespace {
// The lines of the file at path, counted as CountLines counts those of its
// bytes, read kFiguresChunk bytes at a time on a processor for each part of
// the file; nothing of it is kept. -1 when it cannot be read (the read that
// follows then meets that with its own message).
int64_t CountFileLines(const std::string& path)
{
    const platform::OpenedFile opened = platform::OpenRegularForReading(path);
    if (opened.handle < 0)
        return -1;
    const auto size = static_cast<size_t>(opened.size);
    CountedParts c;
    c.parts = PartsFor(size);
    for (size_t k = 0; k <= c.parts; ++k)
        c.at[k] = size / c.parts * k + (k == c.parts ? size % c.parts : 0);
    bool failed[kMaxParts] = {};
    char last = '\n';
    RunParts(c.parts, [&](size_t k) noexcept {
        try {
            // Each piece is read with the byte before it, which says whether
            // an LF at its start ends a line.
            std::vector<char> buffer(kFiguresChunk + 1);
            for (size_t from = c.at[k]; from < c.at[k + 1];) {
                const size_t to = std::min(c.at[k + 1], from + kFiguresChunk);
                const size_t lead = from > 0 ? 1 : 0;
                size_t have = 0;
                while (have < to - from + lead) {
                    int error = 0;
                    const int64_t got = platform::ReadAt(opened.handle, buffer.data() + have, to - from + lead - have,
                                                         from - lead + have, &error);
                    if (got <= 0) {
                        failed[k] = true; // shrunk or unreadable
                        return;
                    }
                    have += static_cast<size_t>(got);
                }
                c.ends[k] += CountLineEnds(buffer.data(), lead, have);
                if (to == size)
                    last = buffer[have - 1];
                from = to;
            }
        } catch (...) {
            failed[k] = true;
        }
    });
    (void)platform::CloseFile(opened.handle);
    for (size_t k = 0; k < c.parts; ++k) {
        if (failed[k])
            return -1;
        c.lines += c.ends[k];
    }
    if (size > 0 && last != '\n' && last != '\r')
        ++c.lines;
    return c.lines;
}

// A file with more results than capacity is refused, with the messages of
// ReadLines, before its bytes are taken into memory: its lines are counted
// first, as the read meets them, whenever its size leaves room for more
// lines than the table takes results for.
void RefuseBeyondCapacity(const std::string& path, const std::string& fileName, int32_t capacity, Host* host)
{
    const platform::FileStatus status = platform::StatusOf(path);
    if (status.size / 2 <= static_cast<uint64_t>(capacity))
        return; // every line takes a byte at least
    const int64_t lines = CountFileLines(path);
    if (lines / 2 <= capacity)
        return;
    if (lines > kLineWarningLimit)
        host->ShowMessage(kTooManyLinesMessage);
    throw CapacityError(fileName + " enthält " + std::to_string(lines / 2) + " Results, Platz ist nur für " +
                        std::to_string(capacity) + ".");
}

// Opens the file at path and reads it with ReadLines (the options as there).
ReadOutcome ReadFile(const std::string& path, ResultTable& work, int32_t maxResults, int32_t& count, int32_t& pointsSum,
                     double& best, Host* host, ResultTable* target, bool* direct, bool figuresOnly)
{
    Host noHost;
    if (!host)
        host = &noHost;
    const std::string fileName = FileName(path);
    if (!figuresOnly)
        RefuseBeyondCapacity(path, fileName, std::clamp(maxResults, 0, work.Capacity()), host);
    const FileBlock file(path);
    // A mapped file that another program cut short meanwhile read as zeros
    // from there on: whatever the read made of it, the file has changed.
    ReadOutcome outcome;
    try {
        outcome =
            ReadLines(file, fileName, work, maxResults, count, pointsSum, best, host, target, direct, figuresOnly);
    } catch (...) {
        if (blocks::Lost(file.Block()))
            throw ChangedOnDiskError(ChangedOnDiskMessage(path));
        throw;
    }
    if (blocks::Lost(file.Block()))
        throw ChangedOnDiskError(ChangedOnDiskMessage(path));
    return outcome;
}
} // namespace

ReadOutcome ReadResultFile(const std::string& path, ResultTable& work, int32_t maxResults, Figures& figures, Host* host)
{
    return ReadFile(path, work, maxResults, figures.Count, figures.Points, figures.Best, host, nullptr, nullptr, false);
}

namespace {
ReadOutcome StreamFiguresOrRead(const std::string& path, ResultTable& work, int32_t room, int32_t maxResults,
                                Figures& figures, Host* host)
{
    Host noHost;
    if (!host)
        host = &noHost;
    StreamedFigures f;
    f.sum = figures.Points;
    f.best = figures.Best;
    if (!StreamFigures(path, FileName(path), room, host, f))
        return ReadFile(path, work, maxResults, figures.Count, figures.Points, figures.Best, host, nullptr, nullptr,
                        true);
    ReadOutcome outcome;
    outcome.Lines = f.lines;
    if (outcome.Lines > kLineWarningLimit)
        host->ShowMessage(kTooManyLinesMessage);
    figures.Count = f.results;
    figures.Points = f.sum;
    figures.Best = f.best;
    return outcome;
}
} // namespace

ReadOutcome ReadResultFigures(const std::string& path, ResultTable& work, int32_t maxResults, Figures& figures,
                              Host* host)
{
    return StreamFiguresOrRead(path, work, std::clamp(maxResults, 0, work.Capacity()), maxResults, figures, host);
}

ReadOutcome ReadResultFiguresOfAnySize(const std::string& path, ResultTable& work, Figures& figures, Host* host)
{
    return StreamFiguresOrRead(path, work, std::numeric_limits<int32_t>::max(), work.Capacity(), figures, host);
}

bool StreamResults(const std::string& path, const ResultLines& each)
{
    return StreamLinePairs(
        path, [&](std::string_view design, std::string_view score, bool lone) { return lone || each(design, score); });
}

ReadOutcome ReadResultFileInto(const std::string& path, ResultStore& store, ResultTable& table, Figures& figures,
                               Host* host)
{
    if (&table == &store.WorkTable)
        return ReadResultFile(path, table, table.Capacity(), figures, host);
    if (!Uses(Device::DirectRead)) {
        const ReadOutcome outcome = ReadResultFile(path, store.WorkTable, table.Capacity(), figures, host);
        MoveFromWorkTable(store, table, figures.Count);
        return outcome;
    }
    bool direct = false;
    const ReadOutcome outcome = ReadFile(path, store.WorkTable, table.Capacity(), figures.Count, figures.Points,
                                         figures.Best, host, &table, &direct, false);
    if (direct)
        PackEntriesAbove(table, figures.Count);
    else
        MoveFromWorkTable(store, table, figures.Count);
    return outcome;
}

} // namespace kalvimo
