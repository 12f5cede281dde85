// kalvimo-cli list, history and the formats of stats: the results of a file
// in its order or ranked as "rank" ranks them, the first N of them, in the
// display form or with dot decimals for other programs; the file unchanged.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "cli_run.h"

namespace {

class CliListTest : public clitest::CliTest {
protected:
    // Three results with a tie in points and in percent.
    void WriteSmall()
    {
        Write("results.dat", "alpha\r\n7.123456 (0.5 Mpts)\r\n"
                             "be,\"ta\"\r\n12.345678 (123.4 Mpts)\r\n"
                             "gamma\r\n12.345678 (0.5 Mpts)\r\n");
    }
};

// Every line's field at index of a tab-, comma- or other-separated output
// without a header.
std::vector<std::string> Column(const std::string& out, char separator, size_t index, bool header)
{
    std::vector<std::string> column;
    std::istringstream lines(out);
    std::string line;
    if (header)
        std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::istringstream words(line);
        std::string field;
        while (std::getline(words, field, separator))
            fields.push_back(field);
        column.push_back(index < fields.size() ? fields[index] : "");
    }
    return column;
}

TEST_F(CliListTest, ShowsTheResultsInEachFormat)
{
    WriteSmall();
    const auto before = clitest::Snapshot(folder_);
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"list", "results.dat"},
         "1\t7,123456\t0,5\talpha\n2\t12,345678\t123,4\tbe,\"ta\"\n3\t12,345678\t0,5\tgamma\n"},
        {{"list", "results.dat", "--format", "text", "--top", "2"},
         "1\t7,123456\t0,5\talpha\n2\t12,345678\t123,4\tbe,\"ta\"\n"},
        {{"list", "results.dat", "--format", "csv"},
         "position,percent,points,design\r\n1,7.123456,0.5,alpha\r\n2,12.345678,123.4,\"be,\"\"ta\"\"\"\r\n"
         "3,12.345678,0.5,gamma\r\n"},
        {{"list", "--by", "points", "--format", "tsv", "results.dat"},
         "position\tpercent\tpoints\tdesign\n2\t12.345678\t123.4\tbe,\"ta\"\n1\t7.123456\t0.5\talpha\n"
         "3\t12.345678\t0.5\tgamma\n"},
        {{"list", "--by", "percent", "--top", "1", "--format", "json", "results.dat"},
         "[\n{\"position\":2,\"percent\":12.345678,\"points\":123.4,\"design\":\"be,\\\"ta\\\"\"}\n]\n"},
        {{"list", "--top", "0", "--format", "json", "results.dat"}, "[\n]\n"},
        {{"history", "results.dat"},
         "position,percent,points,best\r\n1,7.123456,0.5,7.123456\r\n2,12.345678,123.4,12.345678\r\n"
         "3,12.345678,0.5,12.345678\r\n"},
        {{"history", "--format", "json", "results.dat"},
         "[\n{\"position\":1,\"percent\":7.123456,\"points\":0.5,\"best\":7.123456},\n"
         "{\"position\":2,\"percent\":12.345678,\"points\":123.4,\"best\":12.345678},\n"
         "{\"position\":3,\"percent\":12.345678,\"points\":0.5,\"best\":12.345678}\n]\n"},
    };
    for (const auto& c : cases) {
        const clitest::Run run = Run(c.args);
        EXPECT_EQ(run.status, 0) << c.args[1] << run.err;
        EXPECT_EQ(run.out, c.out) << c.args.size();
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(clitest::Snapshot(folder_), before);
}

// On a generated file with many equal keys the ranked list is the order of
// the file rank writes, and --top N its first N.
TEST_F(CliListTest, RankedListIsTheOrderOfRank)
{
    Generate("results.dat", 20000, 77, 3000);
    for (const char* by : {"percent", "points"}) {
        const clitest::Run ranked = Run({"rank", "--by", by, "results.dat", "-o", "ranked.dat"});
        ASSERT_EQ(ranked.status, 0) << ranked.err;
        std::vector<std::string> rankDesigns;
        std::istringstream lines(clitest::ReadFile(Path("ranked.dat")));
        std::string design, score;
        while (std::getline(lines, design) && std::getline(lines, score))
            rankDesigns.push_back(design.substr(0, design.size() - 1));
        ASSERT_EQ(rankDesigns.size(), 20000u);

        const clitest::Run listed = Run({"list", "results.dat", "--by", by, "--format", "tsv"});
        ASSERT_EQ(listed.status, 0) << listed.err;
        EXPECT_EQ(Column(listed.out, '\t', 3, true), rankDesigns) << by;
        const clitest::Run top = Run({"list", "results.dat", "--by", by, "--top", "25"});
        ASSERT_EQ(top.status, 0) << top.err;
        EXPECT_EQ(Column(top.out, '\t', 3, false),
                  std::vector<std::string>(rankDesigns.begin(), rankDesigns.begin() + 25))
            << by;
        // The positions name the results of the file as it is.
        const std::vector<std::string> positions = Column(top.out, '\t', 0, false);
        const clitest::Run inOrder = Run({"list", "results.dat"});
        const std::vector<std::string> fileDesigns = Column(inOrder.out, '\t', 3, false);
        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_EQ(fileDesigns[std::stoul(positions[i]) - 1], rankDesigns[i]);
    }
}

TEST_F(CliListTest, StatsFormsForOtherPrograms)
{
    WriteSmall();
    Write("results.txt", "");
    const clitest::Run text = Run({"stats", "results.dat", "results.txt"});
    EXPECT_EQ(text.out, "results.dat\t3\t12,345678\t124,4\nresults.txt\t0\t0\t0\n");
    const clitest::Run tsv = Run({"stats", "--format", "tsv", "results.dat", "results.txt"});
    EXPECT_EQ(tsv.status, 0) << tsv.err;
    EXPECT_EQ(tsv.out, "file\tresults\tbest\tpoints\nresults.dat\t3\t12.345678\t124.4\nresults.txt\t0\t0\t0\n");
    const clitest::Run json = Run({"stats", "results.dat", "--format=json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "[\n{\"file\":\"results.dat\",\"results\":3,\"best\":12.345678,\"points\":124.4}\n]\n");
}

TEST_F(CliListTest, WrongCallsAreRefused)
{
    WriteSmall();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"list"}, "die Datei fehlt"},
        {{"list", "results.dat", "results.dat"}, "nur eine Datei erwartet"},
        {{"list", "results.dat", "--by", "design"}, "--by erwartet percent|points, nicht 'design'"},
        {{"list", "results.dat", "--top", "-1"}, "--top erwartet eine Zahl von Results, nicht '-1'"},
        {{"list", "results.dat", "--top", "2,5"}, "--top erwartet eine Zahl von Results, nicht '2,5'"},
        {{"list", "results.dat", "--top", "99999999999"}, "--top erwartet eine Zahl von Results, nicht '99999999999'"},
        {{"list", "results.dat", "--format", "xml"}, "--format erwartet text|csv|tsv|json, nicht 'xml'"},
        {{"history", "results.dat", "--format", "tsv"}, "--format erwartet csv|json, nicht 'tsv'"},
        {{"history", "results.dat", "--by", "points"}, "unbekannte Angabe --by"},
        {{"stats", "results.dat", "--format", "csv"}, "--format erwartet text|tsv|json, nicht 'csv'"},
    };
    for (const auto& c : cases) {
        const clitest::Run run = Run(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    const clitest::Run missing = Run({"list", "missing.dat"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("missing.dat"), std::string::npos) << missing.err;
}

} // namespace
