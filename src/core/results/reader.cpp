#include "results/reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "errors.h"
#include "numbers/convert.h"

namespace kalvimo {

namespace {

// The whole file, read in one piece; released when it goes out of scope.
struct FileBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void ThrowIo(const char* what, const std::string& path, int error)
{
    throw IoError("Datei '" + path + "' kann nicht " + what + ": " + std::strerror(error));
}

FileBytes ReadWholeFile(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        ThrowIo("geöffnet werden", path, errno);

    FileBytes bytes;
    std::error_code sizeError;
    const std::uintmax_t expected = std::filesystem::file_size(path, sizeError);
    size_t capacity = sizeError ? 64 * 1024 : static_cast<size_t>(expected);
    // One more byte than the expected size, so that reaching the end needs no
    // second buffer; a file that grows meanwhile (or whose size is unknown)
    // is read on in doubled steps.
    capacity += 1;
    bytes.data.reset(new char[capacity]);
    for (;;) {
        bytes.size += std::fread(bytes.data.get() + bytes.size, 1, capacity - bytes.size, file.get());
        if (std::ferror(file.get()))
            ThrowIo("gelesen werden", path, errno);
        if (bytes.size < capacity)
            break;
        const size_t larger = capacity * 2;
        std::unique_ptr<char[]> grown(new char[larger]);
        std::memcpy(grown.get(), bytes.data.get(), bytes.size);
        bytes.data = std::move(grown);
        capacity = larger;
    }
    return bytes;
}

// Walks the lines of a buffer. A line ends at CR LF, a lone LF or a lone CR;
// a line end at the very end of the buffer does not start a further line.
// The next CR and LF are looked up with memchr and remembered, so every byte
// is searched once per kind even when a file uses only one of them.
class LineCursor {
public:
    LineCursor(const char* data, size_t size)
        : p_(data), end_(data + size), nextCr_(Find('\r')), nextLf_(Find('\n'))
    {
    }

    bool Next(std::string_view& line)
    {
        if (p_ == end_)
            return false;
        if (nextCr_ < p_)
            nextCr_ = Find('\r');
        if (nextLf_ < p_)
            nextLf_ = Find('\n');
        const char* stop = std::min(nextCr_, nextLf_);
        line = std::string_view(p_, static_cast<size_t>(stop - p_));
        if (stop == end_)
            p_ = end_;
        else if (*stop == '\r' && stop + 1 < end_ && stop[1] == '\n')
            p_ = stop + 2;
        else
            p_ = stop + 1;
        return true;
    }

private:
    const char* Find(char c) const
    {
        const void* hit = std::memchr(p_, c, static_cast<size_t>(end_ - p_));
        return hit ? static_cast<const char*>(hit) : end_;
    }

    const char* p_;
    const char* end_;
    const char* nextCr_;
    const char* nextLf_;
};

int64_t CountLines(const FileBytes& bytes)
{
    LineCursor cursor(bytes.data.get(), bytes.size);
    std::string_view line;
    int64_t lines = 0;
    while (cursor.Next(line))
        ++lines;
    return lines;
}

[[noreturn]] void ThrowFormat(const std::string& fileName, int32_t k, const std::string& line)
{
    const std::string where = fileName.empty() ? std::string() : " in " + fileName;
    throw Error(ErrorKind::Format, "Ungültige Punktezeile" + where + ", Result " + std::to_string(k) + ": '" + line + "'");
}

} // namespace

void ParseScoreLine(ResultTable& work, int32_t k, int32_t& pointsSum, double& best, const std::string& fileName)
{
    TResult& result = work[k];
    const std::string& s = result.ScoreLine;

    // Percentage: "d.dddddd" (8 characters) when character 2 is the point,
    // else "dd.dddddd" (9 characters) with character 3 taken as the point.
    const bool oneDigit = s.size() >= 2 && s[1] == '.';
    const size_t fieldLength = oneDigit ? 8 : 9;
    if (s.size() < fieldLength)
        ThrowFormat(fileName, k, s);
    char percentField[9];
    std::memcpy(percentField, s.data(), fieldLength);
    percentField[oneDigit ? 1 : 2] = ',';
    result.Percent = StrToFloat(std::string_view(percentField, fieldLength));
    if (result.Percent > best)
        best = result.Percent;

    // Points: between the first "(" and the first " Mpts)", one decimal,
    // the second-to-last character taken as the point.
    const size_t close = s.find(" Mpts)");
    const size_t open = s.find('(');
    if (close == std::string::npos || open == std::string::npos || open > close || close - open - 1 < 2)
        ThrowFormat(fileName, k, s);
    std::string pointsField = s.substr(open + 1, close - open - 1);
    pointsField[pointsField.size() - 2] = ',';
    result.Points = StrToTenths(pointsField);
    pointsSum = CheckedAdd(pointsSum, result.Points);
}

void ReadResultFile(const std::string& path, ResultTable& work, int32_t maxResults,
                    int32_t& count, int32_t& pointsSum, double& best, Host* host)
{
    Host noHost;
    if (!host)
        host = &noHost;

    const std::string fileName = FileName(path);
    const FileBytes bytes = ReadWholeFile(path);
    const int64_t lines = CountLines(bytes);
    if (lines > kLineWarningLimit)
        host->ShowMessage(kTooManyLinesMessage);

    const int64_t results = lines / 2;
    const int32_t room = std::clamp(maxResults, 0, work.Capacity());
    if (results > room)
        throw Error(ErrorKind::Capacity, fileName + " enthält " + std::to_string(results) +
                                             " Results, Platz ist nur für " + std::to_string(room) + ".");

    LineCursor cursor(bytes.data.get(), bytes.size);
    std::string_view line;
    int32_t k = 1;
    for (int64_t i = 0; i < results; ++i, ++k) {
        cursor.Next(line);
        work[k].DesignLine.assign(line.data(), line.size());
        cursor.Next(line);
        work[k].ScoreLine.assign(line.data(), line.size());
        ParseScoreLine(work, k, pointsSum, best, fileName);
        host->ProcessMessages();
    }
    // The last line of an odd line count belongs to no result. It is kept as
    // the next design line when the work table has room for it.
    if (lines % 2 == 1 && k <= work.Capacity() && cursor.Next(line))
        work[k].DesignLine.assign(line.data(), line.size());
    count = k - 1;
}

} // namespace kalvimo
