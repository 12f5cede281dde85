// Fuzz target: the settings reader on arbitrary bytes. A plain reading of
// the 33 lines says what it must give; and whatever it gives, written back
// with the settings writer and read again, gives the same values.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "core/numbers/convert.h"
#include "plain_lines.h"
#include "plain_numbers.h"
#include "core/settings/settings_file.h"

namespace kalvimo::fuzz {
namespace {

SettingsReadResult PlainRead(std::string_view bytes)
{
    SettingsReadResult r;
    const std::vector<std::string> lines = PlainLines(bytes, kSettingsFileLines);
    if (lines.size() < kSettingsFileLines) {
        r.Outcome = SettingsOutcome::TooShort;
        r.Message = kSettingsTooShortMessage;
        r.Values = DefaultSettings();
        return r;
    }
    const auto value = [&lines](int k) -> const std::string& { return lines[static_cast<size_t>(3 * k - 2)]; };
    std::string failed;
    const auto whole = [&](int k, auto store) {
        if (!failed.empty())
            return;
        if (const auto v = PlainInt(value(k)))
            store(*v);
        else
            failed = "'" + value(k) + "' ist kein gültiger Integerwert";
    };
    const auto points = [&](int k, int32_t& store) {
        if (!failed.empty())
            return;
        const auto mpts = PlainFloat(value(k));
        const auto tenths = mpts ? PlainTenths(*mpts, false) : std::nullopt;
        if (tenths)
            store = *tenths;
        else
            failed = "'" + value(k) + "' ist kein gültiger Gleitkommawert";
    };
    const auto folder = [&](int k, std::string& store) {
        if (failed.empty())
            store = value(k);
    };
    SettingsValues& v = r.Values;
    whole(1, [&](int32_t x) { r.Left = x; });
    whole(2, [&](int32_t x) { r.Top = x; });
    whole(3, [&](int32_t x) { v.StyleIndex = x; });
    whole(4, [&](int32_t x) { v.PanelColor = x; });
    whole(5, [&](int32_t x) { v.BackgroundColor = x; });
    folder(6, v.SourceDir);
    folder(7, v.DestDir);
    whole(8, [&](int32_t x) { v.ExternResults = x; });
    points(9, v.ExternPoints);
    whole(10, [&](int32_t x) { v.ServerResults = x; });
    points(11, v.ServerPoints);
    if (failed.empty()) {
        r.Outcome = SettingsOutcome::Loaded;
    } else {
        r.Outcome = SettingsOutcome::ConvertFailed;
        // The error carries its message as a C string: a NUL byte in the
        // line ends the conversion message there.
        r.Message = "EConvertError\r\n" + failed.substr(0, failed.find('\0')) + "\r\n\r\n" + kSettingsConvertFailedTail;
        ApplySettingsDefaults(v);
    }
    return r;
}

bool Same(const SettingsReadResult& a, const SettingsReadResult& b)
{
    return a.Outcome == b.Outcome && a.Message == b.Message && a.Left == b.Left && a.Top == b.Top &&
           a.Values == b.Values;
}

// What the exit would write for these values, the position as read (0 where none was).
SettingsFileFields FieldsOf(const SettingsReadResult& r)
{
    SettingsFileFields f;
    f.PosX = IntToStr(r.Left.value_or(0));
    f.PosY = IntToStr(r.Top.value_or(0));
    f.StyleIndex = r.Values.StyleIndex;
    f.PanelColor = IntToStr(r.Values.PanelColor);
    f.BackgroundColor = IntToStr(r.Values.BackgroundColor);
    f.SourceDir = r.Values.SourceDir;
    f.DestDir = r.Values.DestDir;
    f.ExternResults = r.Values.ExternResults;
    f.ExternPoints = r.Values.ExternPoints;
    f.ServerResults = r.Values.ServerResults;
    f.ServerPoints = r.Values.ServerPoints;
    return f;
}

} // namespace

void CheckSettings(std::string_view bytes)
{
    const SettingsReadResult read = ParseSettings(bytes);
    FUZZ_CHECK(Same(read, PlainRead(bytes)));

    const std::string written = BuildSettingsFile(FieldsOf(read));
    const SettingsReadResult again = ParseSettings(written);
    FUZZ_CHECK(again.Outcome == SettingsOutcome::Loaded);
    FUZZ_CHECK(again.Message.empty());
    FUZZ_CHECK(again.Left == read.Left.value_or(0));
    FUZZ_CHECK(again.Top == read.Top.value_or(0));
    FUZZ_CHECK(again.Values == read.Values);
    FUZZ_CHECK(BuildSettingsFile(FieldsOf(again)) == written);
}

} // namespace kalvimo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kalvimo::fuzz::CheckSettings(kalvimo::fuzz::AsText(data, size));
    return 0;
}
