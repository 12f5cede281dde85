#include "core/settings/settings_file.h"

#include <array>
#include <filesystem>
#include <vector>

#include "core/errors.h"
#include "core/numbers/convert.h"
#include "core/results/text_file.h"

namespace kalvimo {
namespace {

// The first maxLines lines of bytes.
std::vector<std::string_view> SplitLines(std::string_view bytes, size_t maxLines)
{
    std::vector<std::string_view> lines;
    if (bytes.empty())
        return lines; // a view of nothing may have no data pointer to search
    LineCursor cursor(bytes.data(), bytes.size());
    std::string_view line;
    while (lines.size() < maxLines && cursor.Next(line))
        lines.push_back(line);
    return lines;
}

// A points line: decimal number with a comma, times ten, rounded half to even.
// Tenths outside int32 make it a line that does not convert, like any other
// number outside the range.
int32_t PointsFromLine(std::string_view line)
{
    const double mpts = StrToFloat(line);
    try {
        return RoundToTenths(mpts);
    } catch (const RangeError&) {
        throw ConvertError("'" + std::string(line) + "' ist kein gültiger Gleitkommawert");
    }
}

const std::array<const char*, 11> kKeys = {
    "Pos-X",
    "Pos-Y",
    "Style",
    "Panel-Color",
    "BackGround-Color",
    "Source (results)",
    "Destination (results)",
    "extern data (number of results)",
    "extern data (Mpts)",
    "Velastro (number of results)",
    "Velastro (Mpts)",
};

// folder with the separator behind it when it names an existing folder and
// does not end with one; otherwise folder as it is.
std::string WithFolderSeparator(const std::string& folder)
{
    std::error_code ec;
    if (folder.empty() || platform::IsSeparator(folder.back()) ||
        !std::filesystem::is_directory(platform::PathOf(folder), ec))
        return folder;
    return folder + kFolderSeparator;
}

} // namespace

SettingsReadResult ParseSettings(std::string_view bytes)
{
    SettingsReadResult result;
    const auto lines = SplitLines(bytes, kSettingsFileLines);
    if (lines.size() < static_cast<size_t>(kSettingsFileLines)) {
        result.Outcome = SettingsOutcome::TooShort;
        result.Message = kSettingsTooShortMessage;
        result.Values = DefaultSettings();
        return result;
    }

    // The value line of entry k (1-based) is line 3k - 1.
    const auto value = [&lines](int k) { return lines[static_cast<size_t>(3 * k - 2)]; };
    SettingsValues& v = result.Values; // starts as before start-up: folders empty
    try {
        result.Left = StrToInt(value(1));
        result.Top = StrToInt(value(2));
        v.StyleIndex = StrToInt(value(3));
        v.PanelColor = StrToInt(value(4));
        v.BackgroundColor = StrToInt(value(5));
        v.SourceDir = std::string(value(6));
        v.DestDir = std::string(value(7));
        v.ExternResults = StrToInt(value(8));
        v.ExternPoints = PointsFromLine(value(9));
        v.ServerResults = StrToInt(value(10));
        v.ServerPoints = PointsFromLine(value(11));
        result.Outcome = SettingsOutcome::Loaded;
    } catch (const ConvertError& e) {
        result.Outcome = SettingsOutcome::ConvertFailed;
        result.Message = std::string(e.KindName()) + "\r\n" + e.what() + "\r\n\r\n" + kSettingsConvertFailedTail;
        ApplySettingsDefaults(v);
    }
    return result;
}

SettingsReadResult ReadSettingsFile(const std::string& path)
{
    std::error_code ec;
    const auto status = std::filesystem::status(platform::PathOf(path), ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        SettingsReadResult result;
        result.Outcome = SettingsOutcome::Missing;
        result.Values = DefaultSettings();
        return result;
    }

    // The file is small; it is read whole and closed before a deletion.
    const FileBytes bytes = ReadWholeFile(path);
    SettingsReadResult result = ParseSettings(std::string_view(bytes.data.get(), bytes.size));
    if (result.Outcome == SettingsOutcome::TooShort) {
        std::error_code removeError;
        std::filesystem::remove(platform::PathOf(path), removeError);
    }
    result.Values.SourceDir = WithFolderSeparator(result.Values.SourceDir);
    result.Values.DestDir = WithFolderSeparator(result.Values.DestDir);
    return result;
}

bool IsWholeNumberText(std::string_view text)
{
    try {
        StrToInt(text);
        return true;
    } catch (const ConvertError&) {
        return false;
    }
}

std::string WholeFieldValueLine(std::string_view text, int32_t inEffect)
{
    return IsWholeNumberText(text) ? std::string(text) : IntToStr(inEffect);
}

std::string BuildSettingsFile(const SettingsFileFields& f)
{
    const std::array<std::string, 11> values = {
        f.PosX,
        f.PosY,
        IntToStr(f.StyleIndex),
        f.PanelColor,
        f.BackgroundColor,
        f.SourceDir,
        f.DestDir,
        IntToStr(f.ExternResults),
        FormatTenths(f.ExternPoints),
        IntToStr(f.ServerResults),
        FormatTenths(f.ServerPoints),
    };
    std::string out;
    for (size_t k = 0; k < kKeys.size(); ++k) {
        out += kKeys[k];
        out += "\r\n";
        out += values[k];
        out += "\r\n\r\n";
    }
    return out;
}

ServerFigures AddShownTxtFigures(int32_t serverResults, int32_t serverPoints, std::string_view countText,
                                 std::string_view pointsText)
{
    // Same order as the exit: the count is converted and added before the points.
    ServerFigures sum;
    sum.Results = CheckedAdd(serverResults, StrToInt(countText));
    sum.Points = CheckedAdd(serverPoints, StrToTenths(pointsText));
    return sum;
}

} // namespace kalvimo
