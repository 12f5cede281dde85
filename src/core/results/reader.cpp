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
#include "text_file.h"

namespace kalvimo {

namespace {

std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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
