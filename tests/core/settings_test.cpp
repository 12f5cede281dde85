#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_values.h"
#include "core/settings/styles.h"
#include "tests/support/temp_dir.h"

namespace kalvimo {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A 33-line settings file with a value of its own on every value line, none
// of them a default, so that a reset is visible.
std::vector<std::string> SampleLines()
{
    return {
        "Pos-X",
        "120",
        "",
        "Pos-Y",
        "-40",
        "",
        "Style",
        "0",
        "",
        "Panel-Color",
        "$FF8040",
        "",
        "BackGround-Color",
        "8421504",
        "",
        "Source (results)",
        "C:\\Muon\\in\\",
        "",
        "Destination (results)",
        "D:\\out dir\\",
        "",
        "extern data (number of results)",
        "17",
        "",
        "extern data (Mpts)",
        "1234,5",
        "",
        "Velastro (number of results)",
        "250",
        "",
        "Velastro (Mpts)",
        "0,75",
        "",
    };
}

SettingsValues SampleValues()
{
    SettingsValues v;
    v.SourceDir = "C:\\Muon\\in\\";
    v.DestDir = "D:\\out dir\\";
    v.StyleIndex = 0;
    v.PanelColor = 0xFF8040;
    v.BackgroundColor = 8421504;
    v.ExternResults = 17;
    v.ExternPoints = 12345;
    v.ServerResults = 250;
    v.ServerPoints = 8;
    return v;
}

std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n")
{
    std::string out;
    for (const auto& line : lines)
        out += line + end;
    return out;
}

// ---------------------------------------------------------------- values

TEST(SettingsValues, BeforeStartUpAndDefaults)
{
    const SettingsValues before;
    EXPECT_TRUE(before.SourceDir.empty());
    EXPECT_TRUE(before.DestDir.empty());
    EXPECT_EQ(before.StyleIndex, 0);
    EXPECT_EQ(before.PanelColor, 0);
    EXPECT_EQ(before.BackgroundColor, 0);
    EXPECT_EQ(before.ExternResults | before.ExternPoints | before.ServerResults | before.ServerPoints, 0);

    const SettingsValues d = DefaultSettings();
    EXPECT_EQ(d.StyleIndex, 1);
    EXPECT_EQ(d.PanelColor, 12615935);
    EXPECT_EQ(d.BackgroundColor, 13285322);
    EXPECT_TRUE(d.SourceDir.empty());
    EXPECT_TRUE(d.DestDir.empty());

    // The defaults leave the folders alone and reset everything else.
    SettingsValues v = SampleValues();
    ApplySettingsDefaults(v);
    SettingsValues expected = DefaultSettings();
    expected.SourceDir = "C:\\Muon\\in\\";
    expected.DestDir = "D:\\out dir\\";
    EXPECT_EQ(v, expected);
}

// ---------------------------------------------------------------- writer

SettingsFileFields SampleFields()
{
    SettingsFileFields f;
    f.PosX = "120";
    f.PosY = "0040";
    f.StyleIndex = 2;
    f.PanelColor = "$FF8040";
    f.BackgroundColor = "8421504";
    f.SourceDir = "C:\\My Results\\";
    f.DestDir = "";
    f.ExternResults = -3;
    f.ExternPoints = 50000;
    f.ServerResults = 250;
    f.ServerPoints = -7;
    return f;
}

TEST(SettingsWriter, WritesElevenEntriesOfThreeLines)
{
    const std::string expected = "Pos-X\r\n120\r\n\r\n"
                                 "Pos-Y\r\n0040\r\n\r\n"
                                 "Style\r\n2\r\n\r\n"
                                 "Panel-Color\r\n$FF8040\r\n\r\n"
                                 "BackGround-Color\r\n8421504\r\n\r\n"
                                 "Source (results)\r\nC:\\My Results\\\r\n\r\n"
                                 "Destination (results)\r\n\r\n\r\n"
                                 "extern data (number of results)\r\n-3\r\n\r\n"
                                 "extern data (Mpts)\r\n5000\r\n\r\n"
                                 "Velastro (number of results)\r\n250\r\n\r\n"
                                 "Velastro (Mpts)\r\n-0,7\r\n\r\n";
    EXPECT_EQ(BuildSettingsFile(SampleFields()), expected);
}

TEST(SettingsWriter, FieldTextsGoInUnchanged)
{
    SettingsFileFields f = SampleFields();
    f.PosX = "";
    f.PosY = " 12";
    f.PanelColor = "$";
    f.BackgroundColor = "00255";
    f.StyleIndex = -1;
    const std::string out = BuildSettingsFile(f);
    EXPECT_NE(out.find("Pos-X\r\n\r\n\r\nPos-Y\r\n 12\r\n\r\n"), std::string::npos);
    EXPECT_NE(out.find("Style\r\n-1\r\n"), std::string::npos);
    EXPECT_NE(out.find("Panel-Color\r\n$\r\n"), std::string::npos);
    EXPECT_NE(out.find("BackGround-Color\r\n00255\r\n"), std::string::npos);
}

TEST(SettingsWriter, PointsForm)
{
    struct Case {
        int32_t tenths;
        const char* text;
    };
    const Case cases[] = {
        {50000, "5000"}, {12345, "1234,5"}, {-7, "-0,7"},          {0, "0"},
        {5, "0,5"},      {-10, "-1"},       {kMax, "214748364,7"}, {kMin, "-214748364,8"},
    };
    for (const auto& c : cases) {
        SettingsFileFields f = SampleFields();
        f.ExternPoints = c.tenths;
        f.ServerPoints = c.tenths;
        const std::string out = BuildSettingsFile(f);
        const std::string text = c.text;
        EXPECT_NE(out.find("extern data (Mpts)\r\n" + text + "\r\n\r\n"), std::string::npos) << c.tenths;
        EXPECT_NE(out.find("Velastro (Mpts)\r\n" + text + "\r\n\r\n"), std::string::npos) << c.tenths;
    }
}

// ---------------------------------------------------------------- round trip

TEST(SettingsRoundTrip, EveryValueWrittenReadsBack)
{
    struct Case {
        SettingsFileFields fields;
        int32_t left, top, panel, background;
    };
    std::vector<Case> cases;
    cases.push_back({SampleFields(), 120, 40, 0xFF8040, 8421504});
    for (const int32_t tenths : {0, 2, 8, -7, 5, -5, 1, 12345, 50000, kMax, kMin}) {
        SettingsFileFields f = SampleFields();
        f.ExternPoints = tenths;
        f.ServerPoints = tenths == kMin ? kMax : -tenths; // kMin has no negation
        cases.push_back({f, 120, 40, 0xFF8040, 8421504});
    }
    {
        SettingsFileFields f = SampleFields();
        f.PosX = "-2147483648";
        f.PosY = "2147483647";
        f.StyleIndex = 7;
        f.PanelColor = "$FFFFFF";
        f.BackgroundColor = "$0";
        f.SourceDir = " spaced folder \\";
        f.DestDir = "\\\\server\\share\\\\";
        f.ExternResults = kMin;
        f.ServerResults = kMax;
        cases.push_back({f, kMin, kMax, 0xFFFFFF, 0});
    }
    for (const auto& c : cases) {
        const SettingsReadResult r = ParseSettings(BuildSettingsFile(c.fields));
        ASSERT_EQ(r.Outcome, SettingsOutcome::Loaded) << r.Message;
        EXPECT_TRUE(r.Message.empty());
        EXPECT_EQ(r.Left, c.left);
        EXPECT_EQ(r.Top, c.top);
        const SettingsValues& v = r.Values;
        EXPECT_EQ(v.StyleIndex, c.fields.StyleIndex);
        EXPECT_EQ(v.PanelColor, c.panel);
        EXPECT_EQ(v.BackgroundColor, c.background);
        EXPECT_EQ(v.SourceDir, c.fields.SourceDir);
        EXPECT_EQ(v.DestDir, c.fields.DestDir);
        EXPECT_EQ(v.ExternResults, c.fields.ExternResults);
        EXPECT_EQ(v.ExternPoints, c.fields.ExternPoints);
        EXPECT_EQ(v.ServerResults, c.fields.ServerResults);
        EXPECT_EQ(v.ServerPoints, c.fields.ServerPoints);
    }
}

// A field text that the reader would not take back never reaches the file:
// the value in effect is written in its place, and the file reads back whole.
TEST(SettingsRoundTrip, AFieldWithoutAValidNumberWritesTheValueInEffect)
{
    struct Case {
        const char* text;
        const char* line; // written for the value in effect 4711
    };
    const Case cases[] = {
        {"", "4711"},
        {"$", "4711"},
        {"-", "4711"},
        {"$G", "4711"},
        {"12a", "4711"},
        {" 12", "4711"},
        {"2147483648", "4711"},
        {"$100000000", "4711"},
        {"0123", "0123"},
        {"$ff00", "$ff00"},
        {"-40", "-40"},
        {"$FFFFFF", "$FFFFFF"},
        {"-2147483648", "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(WholeFieldValueLine(c.text, 4711), c.line);
        EXPECT_EQ(IsWholeNumberText(c.text), std::string(c.text) == c.line);

        SettingsFileFields f = SampleFields();
        f.PosX = f.PosY = WholeFieldValueLine(c.text, 4711);
        f.PanelColor = f.BackgroundColor = WholeFieldValueLine(c.text, 4711);
        const SettingsReadResult r = ParseSettings(BuildSettingsFile(f));
        ASSERT_EQ(r.Outcome, SettingsOutcome::Loaded) << r.Message;
        EXPECT_EQ(r.Values.ExternPoints, f.ExternPoints);
        EXPECT_EQ(r.Values.ServerPoints, f.ServerPoints);
    }
    EXPECT_EQ(WholeFieldValueLine("", -7), "-7");
}

// ---------------------------------------------------------------- reader

TEST(SettingsReader, TakesEveryValueLine)
{
    const SettingsReadResult r = ParseSettings(Join(SampleLines()));
    EXPECT_EQ(r.Outcome, SettingsOutcome::Loaded);
    EXPECT_TRUE(r.Message.empty());
    EXPECT_EQ(r.Left, 120);
    EXPECT_EQ(r.Top, -40);
    EXPECT_EQ(r.Values, SampleValues());
}

TEST(SettingsReader, PointsLinesRoundHalfToEven)
{
    struct Case {
        const char* text;
        int32_t tenths;
    };
    const Case cases[] = {
        {"1234,5", 12345}, {"5000", 50000},       {"0,25", 2},
        {"0,75", 8},       {"-0,7", -7},          {"-0,25", -2},
        {"1,25", 12},      {"214748364,7", kMax}, {"-214748364,8", kMin},
    };
    for (const auto& c : cases) {
        auto lines = SampleLines();
        lines[25] = c.text;
        lines[31] = c.text;
        const SettingsReadResult r = ParseSettings(Join(lines));
        ASSERT_EQ(r.Outcome, SettingsOutcome::Loaded) << c.text << ": " << r.Message;
        EXPECT_EQ(r.Values.ExternPoints, c.tenths) << c.text;
        EXPECT_EQ(r.Values.ServerPoints, c.tenths) << c.text;
    }
}

TEST(SettingsReader, EveryLineEndSplitsLines)
{
    const auto lines = SampleLines();
    std::string mixed;
    const char* ends[] = {"\r\n", "\n", "\r"};
    for (size_t k = 0; k < lines.size(); ++k)
        mixed += lines[k] + ends[k % 3];
    for (const std::string& bytes : {Join(lines, "\n"), Join(lines, "\r"), mixed}) {
        const SettingsReadResult r = ParseSettings(bytes);
        EXPECT_EQ(r.Outcome, SettingsOutcome::Loaded) << r.Message;
        EXPECT_EQ(r.Left, 120);
        EXPECT_EQ(r.Top, -40);
        EXPECT_EQ(r.Values, SampleValues());
    }
    // LF CR is two line ends, not one: the values then sit one line lower
    // and line 2 is empty.
    const SettingsReadResult shifted =
        ParseSettings("Pos-X\n\r" + Join(std::vector<std::string>(lines.begin() + 1, lines.end())));
    EXPECT_EQ(shifted.Outcome, SettingsOutcome::ConvertFailed);
    EXPECT_FALSE(shifted.Left.has_value());
}

TEST(SettingsReader, FewerThanThirtyThreeLinesIsTooShort)
{
    const std::string written = BuildSettingsFile(SampleFields());
    ASSERT_EQ(written.substr(written.size() - 4), "\r\n\r\n");
    auto lines = SampleLines();
    lines.pop_back();
    const std::string cases[] = {
        "",
        "\r\n",
        "Pos-X\r\n120",
        written.substr(0, written.size() - 2), // the tool's file without its last empty line
        Join(lines),                           // 32 lines
    };
    for (const auto& bytes : cases) {
        const SettingsReadResult r = ParseSettings(bytes);
        EXPECT_EQ(r.Outcome, SettingsOutcome::TooShort) << bytes.size();
        EXPECT_EQ(r.Message, "mervo.rc ist ungültig, und wird auf Standard zurückgesetzt");
        EXPECT_FALSE(r.Left.has_value());
        EXPECT_FALSE(r.Top.has_value());
        EXPECT_EQ(r.Values, DefaultSettings());
    }
    // One more empty line makes 33.
    EXPECT_EQ(ParseSettings(Join(lines) + "\r\n").Outcome, SettingsOutcome::Loaded);
}

TEST(SettingsReader, ALastLineWithoutLineEndCounts)
{
    const std::string written = BuildSettingsFile(SampleFields());
    const SettingsReadResult loneCr = ParseSettings(written.substr(0, written.size() - 1));
    EXPECT_EQ(loneCr.Outcome, SettingsOutcome::Loaded) << loneCr.Message;
    EXPECT_EQ(loneCr.Top, 40);
    EXPECT_EQ(loneCr.Values.ServerPoints, -7);

    auto lines = SampleLines();
    lines.back() = "last line without end";
    const std::string joined = Join(lines);
    const SettingsReadResult unterminated = ParseSettings(joined.substr(0, joined.size() - 2));
    EXPECT_EQ(unterminated.Outcome, SettingsOutcome::Loaded) << unterminated.Message;
    EXPECT_EQ(unterminated.Values, SampleValues());
}

TEST(SettingsReader, KeyAndEmptyLinesAreNeverLookedAt)
{
    auto lines = SampleLines();
    for (size_t k = 0; k < lines.size(); k += 3)
        lines[k] = "not a key " + std::to_string(k);
    for (size_t k = 2; k < lines.size(); k += 3)
        lines[k] = "x";
    const SettingsReadResult r = ParseSettings(Join(lines));
    EXPECT_EQ(r.Outcome, SettingsOutcome::Loaded) << r.Message;
    EXPECT_EQ(r.Left, 120);
    EXPECT_EQ(r.Values, SampleValues());
}

TEST(SettingsReader, LinesAfterTheThirtyThirdChangeNothing)
{
    const std::string base = Join(SampleLines());
    const SettingsReadResult expected = ParseSettings(base);
    for (const std::string& extra : {std::string("Pos-X\r\n999\r\n"), std::string("abc"), std::string(5000, '\n')}) {
        const SettingsReadResult r = ParseSettings(base + extra);
        EXPECT_EQ(r.Outcome, SettingsOutcome::Loaded);
        EXPECT_EQ(r.Left, expected.Left);
        EXPECT_EQ(r.Top, expected.Top);
        EXPECT_EQ(r.Values, expected.Values);
    }
}

TEST(SettingsReader, ValuesAreNotRangeChecked)
{
    auto lines = SampleLines();
    lines[1] = "-5000";
    lines[4] = "$7FFFFFFF";
    lines[7] = "7";
    lines[10] = "-1";
    lines[13] = "$1000000";
    lines[16] = " C:\\with  spaces \\";
    lines[19] = "\\";
    const SettingsReadResult r = ParseSettings(Join(lines));
    ASSERT_EQ(r.Outcome, SettingsOutcome::Loaded) << r.Message;
    EXPECT_EQ(r.Left, -5000);
    EXPECT_EQ(r.Top, kMax);
    EXPECT_EQ(r.Values.StyleIndex, 7);
    EXPECT_EQ(r.Values.PanelColor, -1);
    EXPECT_EQ(r.Values.BackgroundColor, 0x1000000);
    EXPECT_EQ(r.Values.SourceDir, " C:\\with  spaces \\");
    EXPECT_EQ(r.Values.DestDir, "\\");
}

std::string IntegerBox(const std::string& text)
{
    return "EConvertError\r\n'" + text +
           "' ist kein gültiger Integerwert\r\n\r\n"
           "mervo.rc ist ungültig, Optionen werden zurückgesetzt";
}

std::string FloatBox(const std::string& text)
{
    return "EConvertError\r\n'" + text +
           "' ist kein gültiger Gleitkommawert\r\n\r\n"
           "mervo.rc ist ungültig, Optionen werden zurückgesetzt";
}

TEST(SettingsReader, ALineThatDoesNotConvertStopsTheTaking)
{
    struct Case {
        int line; // 1-based
        const char* text;
        bool isPoints;
        bool leftTaken, topTaken, foldersTaken;
    };
    const Case cases[] = {
        {2, "", false, false, false, false},
        {2, "12a", false, false, false, false},
        {2, "2147483648", false, false, false, false},
        {5, "-", false, true, false, false},
        {5, "-2147483649", false, true, false, false},
        {8, "1,5", false, true, true, false},
        {11, "$", false, true, true, false},
        {11, "$100000000", false, true, true, false},
        {14, "blue", false, true, true, false},
        {23, "x", false, true, true, true},
        {23, "99999999999", false, true, true, true},
        {26, "1,2,3", true, true, true, true},
        {26, "214748364,8", true, true, true, true}, // tenths one past int32
        {26, "-214748364,9", true, true, true, true},
        {26, "1E300", true, true, true, true},
        {29, "", false, true, true, true},
        {32, "abc", true, true, true, true},
        {32, "5000000000", true, true, true, true},
    };
    for (const auto& c : cases) {
        auto lines = SampleLines();
        lines[static_cast<size_t>(c.line - 1)] = c.text;
        const SettingsReadResult r = ParseSettings(Join(lines));
        SCOPED_TRACE("line " + std::to_string(c.line) + " '" + c.text + "'");
        EXPECT_EQ(r.Outcome, SettingsOutcome::ConvertFailed);
        EXPECT_EQ(r.Message, c.isPoints ? FloatBox(c.text) : IntegerBox(c.text));
        EXPECT_EQ(r.Left, c.leftTaken ? std::optional<int32_t>(120) : std::nullopt);
        EXPECT_EQ(r.Top, c.topTaken ? std::optional<int32_t>(-40) : std::nullopt);
        SettingsValues expected = DefaultSettings();
        if (c.foldersTaken) {
            expected.SourceDir = SampleValues().SourceDir;
            expected.DestDir = SampleValues().DestDir;
        }
        EXPECT_EQ(r.Values, expected);
    }
}

// ---------------------------------------------------------------- "Ja" addition

TEST(SettingsJaAddition, AddsTheShownTxtFigures)
{
    struct Case {
        int32_t results, points;
        const char* count;
        const char* shownPoints;
        ServerFigures expected;
    };
    const Case cases[] = {
        {10, 500, "3", "12,5", {13, 625}},      {10, 500, "0", "0", {10, 500}},
        {-4, -10, "4", "0,25", {0, -8}},        {0, 0, "1", "0,75", {1, 8}},
        {0, 0, "$10", "1234,5", {16, 12345}},   {kMax - 1, kMax - 5, "1", "0,5", {kMax, kMax}},
        {kMin, kMin, "-0", "-0", {kMin, kMin}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddShownTxtFigures(c.results, c.points, c.count, c.shownPoints), c.expected)
            << c.count << " / " << c.shownPoints;
    }
}

TEST(SettingsJaAddition, FailsWithoutOverflowing)
{
    EXPECT_THROW(AddShownTxtFigures(0, 0, "", "0"), ConvertError);
    EXPECT_THROW(AddShownTxtFigures(0, 0, "1,5", "0"), ConvertError);
    EXPECT_THROW(AddShownTxtFigures(0, 0, "1", "zwölf"), ConvertError);
    EXPECT_THROW(AddShownTxtFigures(kMax, 0, "1", "0"), RangeError);
    EXPECT_THROW(AddShownTxtFigures(kMin, 0, "-1", "0"), RangeError);
    EXPECT_THROW(AddShownTxtFigures(0, kMax, "0", "0,1"), RangeError);
    EXPECT_THROW(AddShownTxtFigures(0, kMin, "0", "-0,1"), RangeError);
    EXPECT_THROW(AddShownTxtFigures(0, 0, "0", "214748364,8"), RangeError);
    EXPECT_THROW(AddShownTxtFigures(0, 0, "0", "1E20"), RangeError);
    // The count comes first: its overflow is reported before a bad points text.
    EXPECT_THROW(AddShownTxtFigures(kMax, 0, "1", "x"), RangeError);
}

// ---------------------------------------------------------------- styles

TEST(SettingsStyles, TableRows)
{
    const StyleRow style0{WindowBorder::SingleFixed, 13160660, 13160660, false, 308, 433};
    const StyleRow style1{WindowBorder::None, 13285322, 12615935, true, 281, 425};
    const StyleRow style2{WindowBorder::None, 0x0000FF, 0x00FF00, true, 281, 425};
    EXPECT_EQ(StyleRowFor(0, 0x00FF00, 0x0000FF), style0);
    EXPECT_EQ(StyleRowFor(1, 0x00FF00, 0x0000FF), style1);
    EXPECT_EQ(StyleRowFor(2, 0x00FF00, 0x0000FF), style2);
    EXPECT_EQ(kInitialLook, style1);
    for (const int32_t index : {-1, 3, 7, kMin, kMax})
        EXPECT_FALSE(StyleRowFor(index, 1, 2).has_value()) << index;
}

TEST(SettingsStyles, StartUpStyleStep)
{
    SettingsValues v = DefaultSettings();
    v.PanelColor = 111;
    v.BackgroundColor = 222;

    v.StyleIndex = 0;
    StyleStep expected0;
    expected0.Border = WindowBorder::SingleFixed;
    expected0.TitleButtonsShown = false;
    expected0.WindowColor = 13160660;
    expected0.PanelColor = 13160660;
    expected0.Height = 308;
    expected0.Width = 433;
    EXPECT_EQ(StartupStyleStep(v), expected0);

    v.StyleIndex = 2;
    StyleStep expected2;
    expected2.WindowColor = 222;
    expected2.PanelColor = 111;
    EXPECT_EQ(StartupStyleStep(v), expected2);

    for (const int32_t index : {1, 7, -1, 3}) {
        v.StyleIndex = index;
        EXPECT_EQ(StartupStyleStep(v), StyleStep{}) << index;
    }
}

// ---------------------------------------------------------------- the file

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir_.empty());
        path_ = (dir_ / kSettingsFileName).string();
    }
    void Write(const std::string& bytes) const
    {
        std::ofstream out(path_, std::ios::binary);
        out << bytes;
        ASSERT_TRUE(out.good());
    }

    testfiles::TempDir temp_{"kalvimo-settings-"};
    std::filesystem::path dir_ = temp_.Root();
    std::string path_;
};

TEST_F(SettingsFile, MissingFileGivesTheDefaults)
{
    const SettingsReadResult r = ReadSettingsFile(path_);
    EXPECT_EQ(r.Outcome, SettingsOutcome::Missing);
    EXPECT_TRUE(r.Message.empty());
    EXPECT_FALSE(r.Left.has_value());
    EXPECT_FALSE(r.Top.has_value());
    EXPECT_EQ(r.Values, DefaultSettings());
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(SettingsFile, ShortFileIsDeleted)
{
    const std::string written = BuildSettingsFile(SampleFields());
    Write(written.substr(0, written.size() - 2));
    const SettingsReadResult r = ReadSettingsFile(path_);
    EXPECT_EQ(r.Outcome, SettingsOutcome::TooShort);
    EXPECT_EQ(r.Message, kSettingsTooShortMessage);
    EXPECT_EQ(r.Values, DefaultSettings());
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(SettingsFile, GoodAndBadFilesStayInPlace)
{
    Write(BuildSettingsFile(SampleFields()));
    const SettingsReadResult good = ReadSettingsFile(path_);
    EXPECT_EQ(good.Outcome, SettingsOutcome::Loaded);
    EXPECT_EQ(good.Left, 120);
    EXPECT_EQ(good.Values.SourceDir, "C:\\My Results\\");
    EXPECT_EQ(good.Values.ServerPoints, -7);
    EXPECT_TRUE(std::filesystem::exists(path_));

    auto lines = SampleLines();
    lines[13] = "$G";
    Write(Join(lines));
    const SettingsReadResult bad = ReadSettingsFile(path_);
    EXPECT_EQ(bad.Outcome, SettingsOutcome::ConvertFailed);
    EXPECT_EQ(bad.Message, IntegerBox("$G"));
    EXPECT_TRUE(std::filesystem::exists(path_));
}

TEST_F(SettingsFile, LongLinesReadAsTheirBytesParse)
{
    // Ignored lines of sizes around 64 KiB move the line ends across many
    // places a read could split the file at; long lines after the 33rd too.
    for (const size_t padding : {65530u, 65533u, 65534u, 65535u, 65536u, 65537u, 65540u}) {
        auto lines = SampleLines();
        for (size_t k = 2; k < lines.size(); k += 3)
            lines[k] = std::string(padding, 'p');
        lines[16] = std::string(padding + 7, 'F') + "\\";
        const std::string bytes = Join(lines) + std::string(3 * padding, 'q') + "\r\nmore\r\n";
        Write(bytes);
        const SettingsReadResult r = ReadSettingsFile(path_);
        ASSERT_EQ(r.Outcome, SettingsOutcome::Loaded) << padding;
        EXPECT_EQ(r.Left, 120);
        EXPECT_EQ(r.Values.SourceDir, lines[16]);
        EXPECT_EQ(r.Values.ServerPoints, 8);
        const SettingsReadResult parsed = ParseSettings(bytes);
        EXPECT_EQ(r.Values, parsed.Values);
    }
}

// A folder written by hand without its separator ("dest" for "dest/") gets
// it when it names an existing folder, so that file names do not run into
// the folder's name; anything else stays as the file has it.
TEST_F(SettingsFile, AFolderValueThatNamesAFolderGetsItsSeparator)
{
    std::filesystem::create_directory(dir_ / "dest");
    std::filesystem::create_directory(dir_ / "in");
    std::ofstream(dir_ / "plain") << "a file";
    const std::string folder = dir_.string() + "/";
#if defined(_WIN32)
    // A relative path exists only on the working folder's drive.
    struct Back {
        std::filesystem::path to;
        ~Back() { std::filesystem::current_path(to); }
    } back{std::filesystem::current_path()};
    std::filesystem::current_path(dir_);
#endif
    std::error_code ec;
    const std::string relative = std::filesystem::relative(dir_ / "dest", std::filesystem::current_path(), ec).string();
    ASSERT_FALSE(ec);
    ASSERT_FALSE(relative.empty());
    ASSERT_NE(relative.front(), '/');
    struct Case {
        std::string value;
        std::string held;
    };
    const Case cases[] = {
        // The separator appended is the system's ("\" on Windows); one
        // already there stays as it is.
        {folder + "dest", folder + "dest" + kFolderSeparator},
        {relative, relative + kFolderSeparator},
        {folder + "dest/", folder + "dest/"},
        {folder + "missing", folder + "missing"},
        {folder + "plain", folder + "plain"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (const bool convertFails : {false, true}) {
            SCOPED_TRACE(convertFails ? "a later value line does not convert" : "every value taken");
            auto lines = SampleLines();
            lines[16] = folder + "in";
            lines[19] = c.value;
            if (convertFails)
                lines[22] = "many";
            Write(Join(lines));
            const SettingsReadResult r = ReadSettingsFile(path_);
            EXPECT_EQ(r.Outcome, convertFails ? SettingsOutcome::ConvertFailed : SettingsOutcome::Loaded);
            EXPECT_EQ(r.Values.SourceDir, folder + "in" + kFolderSeparator);
            EXPECT_EQ(r.Values.DestDir, c.held);
            // The bytes alone say nothing about folders on this machine.
            EXPECT_EQ(ParseSettings(Join(lines)).Values.DestDir, c.value);
        }
    }
}

TEST_F(SettingsFile, FileThatCannotBeReadThrows)
{
    std::filesystem::create_directory(path_);
    EXPECT_THROW(ReadSettingsFile(path_), IoError);
    EXPECT_TRUE(std::filesystem::is_directory(path_));
}

} // namespace
} // namespace kalvimo
