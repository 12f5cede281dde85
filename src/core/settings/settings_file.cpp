#include "settings/settings_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "errors.h"
#include "numbers/convert.h"

namespace kalvimo {
namespace {

// The first maxLines lines of bytes. A line ends at CR LF, a lone LF or a
// lone CR; a last line without line end counts when it is not empty.
std::vector<std::string_view> SplitLines(std::string_view bytes, size_t maxLines)
{
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < bytes.size() && lines.size() < maxLines) {
        const size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.push_back(bytes.substr(pos));
            break;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? end + 2 : end + 1;
    }
    return lines;
}

// Counts line ends over a byte stream that arrives in pieces; a CR LF split
// between two pieces counts once.
class LineEndCounter {
public:
    void Feed(std::string_view piece)
    {
        for (const char c : piece) {
            if (afterCr_) {
                afterCr_ = false;
                if (c == '\n')
                    continue;
            }
            if (c == '\r') {
                ++ends_;
                afterCr_ = true;
            } else if (c == '\n') {
                ++ends_;
            }
        }
    }
    size_t Ends() const noexcept { return ends_; }

private:
    size_t ends_ = 0;
    bool afterCr_ = false;
};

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

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

std::string ErrnoText(int err)
{
    return err != 0 ? std::string(std::strerror(err)) : std::string("E/A-Fehler");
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
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        SettingsReadResult result;
        result.Outcome = SettingsOutcome::Missing;
        result.Values = DefaultSettings();
        return result;
    }

    std::string bytes;
    {
        errno = 0;
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
        if (!file)
            throw IoError(ErrnoText(errno));
        // The file is read to its end, but only what holds the first 33 lines
        // is kept: once a 34th line end has been seen they are complete.
        LineEndCounter counter;
        std::array<char, 64 * 1024> chunk;
        for (;;) {
            errno = 0;
            const size_t n = std::fread(chunk.data(), 1, chunk.size(), file.get());
            if (n > 0 && counter.Ends() <= static_cast<size_t>(kSettingsFileLines)) {
                const std::string_view piece(chunk.data(), n);
                bytes.append(piece);
                counter.Feed(piece);
            }
            if (n < chunk.size()) {
                if (std::ferror(file.get()))
                    throw IoError(ErrnoText(errno));
                break;
            }
        }
    } // closed here, before a deletion

    SettingsReadResult result = ParseSettings(bytes);
    if (result.Outcome == SettingsOutcome::TooShort) {
        std::error_code removeError;
        std::filesystem::remove(path, removeError);
    }
    return result;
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

ServerFigures AddShownTxtFigures(int32_t serverResults, int32_t serverPoints,
                                 std::string_view countText, std::string_view pointsText)
{
    // Same order as the exit: the count is converted and added before the points.
    ServerFigures sum;
    sum.Results = CheckedAdd(serverResults, StrToInt(countText));
    sum.Points = CheckedAdd(serverPoints, StrToTenths(pointsText));
    return sum;
}

} // namespace kalvimo
