// "Löschen": the recorded duplicates are appended to results.dup and leave
// results.dat; the figures, marks and buttons afterwards; refusals and a
// failed write.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include <sys/stat.h>

#include "toolkit/colors.h"
#include "window_test_support.h"

namespace {

using Kind = tk::RecordingDialogs::Kind;
using wt::Result;
using wt::Score;

const char* const kNoDupsMessage =
    "Dups können nur entfernt werden, wenn für die results.dat gilt:\r\n\r\n  1. eingelesen\r\n  2. sortiert\r\n"
    "  3. ausgewählt\r\n\r\nund außerdem müssen auch Dups existieren ...";

const std::string kS1 = Score(12.0, 50);
const std::string kS2 = Score(11.0, 30);
const std::string kS4 = Score(10.0, 40);
// d3 and d6 repeat d1's score line, d5 repeats d2's (design lines differ).
const std::vector<Result> kSix = {{"d1", kS1}, {"d2", kS2}, {"d3", kS1}, {"d4", kS4}, {"d5", kS2}, {"d6", kS1}};

class RemovalTest : public WindowTest {
protected:
    // Reads results.dat and ranks it with the given "Sortieren" button.
    void ReadAndRank(const std::vector<Result>& dat, tk::Button* Form1Controls::*sort)
    {
        ControlsOf(Form1).CheckBox1->SetChecked(true);
        WriteResults("results.dat", dat);
        Read();
        Press(ControlsOf(Form1).*sort);
        ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }

    // Everything about results.dat that a refused or failed removal must keep.
    std::string DatState()
    {
        const kalvimo::ResultStore& s = Store();
        std::string out = wt::TableBytes(s.Dat.Table, s.Dat.Figures.Count);
        for (int32_t k = 1; k <= s.Dat.Figures.Count; ++k)
            out += std::to_string(s.Dat.Table[k].Points) + ",";
        out += "|" + std::to_string(s.Dat.Figures.Count) + "|" + std::to_string(s.Dat.Figures.Points) + "|" +
               std::to_string(s.Dat.Figures.Best) + "|" + std::to_string(s.DupCount) + "|";
        for (int32_t k = 1; k <= std::min(s.DupCount, kalvimo::kDupListSize); ++k)
            out += std::to_string(s.DupList[static_cast<size_t>(k)]) + ",";
        for (tk::Label* l : {ControlsOf(Form1).Label9, ControlsOf(Form1).Label10, ControlsOf(Form1).Label11,
                             ControlsOf(Form1).Label12})
            out += "|" + wt::Text(l);
        out += std::string("|marks ") + (ControlsOf(Form1).Label2->isHidden() ? "-" : "2") +
               (ControlsOf(Form1).Label3->isHidden() ? "-" : "3");
        out += std::string("|gauges ") + (ControlsOf(Form1).Gauge1->isHidden() ? "-" : "1") +
               (ControlsOf(Form1).Gauge2->isHidden() ? "-" : "2");
        out += std::string("|caption ") + (ControlsOf(Form1).CheckBox1->CaptionIsWindowText() ? "text" : "red");
        out += "|" + wt::EnabledCommands(*Form1) + "|" + wt::Text(ControlsOf(Form1).Label23) + "|" +
               wt::Text(ControlsOf(Form1).Label16);
        return out;
    }
};

TEST_F(RemovalTest, WritesTheRecordedDuplicatesInScanOrderAndKeepsTheRestRankedByPoints)
{
    struct Case {
        const char* name;
        tk::Button* Form1Controls::*sort;
    };
    for (const Case& c : {Case{"after ranking by percentage", &Form1Controls::Button4},
                          Case{"after ranking by points", &Form1Controls::Button5}}) {
        SCOPED_TRACE(c.name);
        Restart();
        wt::WriteBytes(Path("results.dup"), "an earlier removal\r\n");
        ReadAndRank(kSix, c.sort);
        ASSERT_EQ(Store().DupCount, 3);
        const std::string others = "Button1 Button4 Button5 Button7 Button8";
        ASSERT_EQ(wt::EnabledCommands(*Form1), "Button1 Button2 Button4 Button5 Button7 Button8");
        // The scan order: both rankings put d3 and d6 right behind d1, and d2
        // behind d5, so the scan meets d3, d6, then d2.
        std::string expectedDup;
        for (int32_t k = 1; k <= 3; ++k) {
            const kalvimo::TResult& r = Store().Dat.Table[Store().DupList[static_cast<size_t>(k)]];
            expectedDup += r.DesignLine + "\r\n" + r.ScoreLine + "\r\n";
        }
        ASSERT_EQ(expectedDup, wt::Bytes({{"d3", kS1}, {"d6", kS1}, {"d2", kS2}}));

        Press(ControlsOf(Form1).Button2);

        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        EXPECT_EQ(wt::ReadBytes(Path("results.dup")), "an earlier removal\r\n" + expectedDup);
        const kalvimo::ResultStore& s = Store();
        EXPECT_EQ(wt::TableBytes(s.Dat.Table, s.Dat.Figures.Count), wt::Bytes({{"d1", kS1}, {"d4", kS4}, {"d5", kS2}}));
        EXPECT_EQ(wt::PointsOf(s.Dat.Table, s.Dat.Figures.Count), (std::vector<int32_t>{50, 40, 30}));
        EXPECT_EQ(s.Dat.Figures.Points, 120);
        EXPECT_DOUBLE_EQ(s.Dat.Figures.Best, 12.0);
        EXPECT_EQ(s.DupCount, 0);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label9), "3");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label10), "12");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label11), "12");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label12), "0");
        EXPECT_TRUE(ControlsOf(Form1).Label2->isHidden());
        EXPECT_FALSE(ControlsOf(Form1).Label3->isHidden());
        EXPECT_TRUE(ControlsOf(Form1).Gauge2->isHidden());
        EXPECT_FALSE(ControlsOf(Form1).CheckBox1->CaptionIsWindowText());
        EXPECT_EQ(ControlsOf(Form1).CheckBox1->CaptionColor(), tk::kRed);
        EXPECT_EQ(wt::EnabledCommands(*Form1), others);
    }
}

TEST_F(RemovalTest, BestFallsToTheGreatestPercentageLeft)
{
    // The duplicates carry the best percentage of the table; once they are
    // gone the best is the greatest percentage left, 0 when none is above 0.
    struct Case {
        const char* name;
        std::vector<Result> dat;
        const char* best;
        const char* points;
    };
    const Case cases[] = {
        {"best kept", {{"a", Score(9.5, 10)}, {"b", Score(9.5, 10)}, {"c", Score(7.25, 20)}}, "9,5", "3"},
        {"only zero percentages", {{"a", Score(0.0, 10)}, {"b", Score(0.0, 10)}, {"c", Score(0.0, 5)}}, "0", "1,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ReadAndRank(c.dat, &Form1Controls::Button5);
        Press(ControlsOf(Form1).Button2);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label9), "2");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label10), c.best);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label11), c.points);
    }
}

// Results that have no points themselves stay: only the recorded duplicate
// leaves the table, although it ties with them at 0 points once taken out.
TEST_F(RemovalTest, ResultsWithZeroPointsStayWhenOnlyTheDuplicateIsTakenOut)
{
    const std::string s3 = Score(10.0, 20);
    ReadAndRank({{"d1", Score(12.0, 0)}, {"d2", Score(11.0, 0)}, {"d3", s3}, {"d4", s3}}, &Form1Controls::Button5);
    ASSERT_EQ(Store().DupCount, 1);
    Press(ControlsOf(Form1).Button2);

    EXPECT_EQ(wt::ReadBytes(Path("results.dup")), wt::Bytes({{"d4", s3}}));
    const kalvimo::ResultStore& s = Store();
    ASSERT_EQ(s.Dat.Figures.Count, 3);
    const std::vector<std::string> designs = wt::Designs(s.Dat.Table, 3);
    EXPECT_EQ(designs.front(), "d3");
    EXPECT_EQ(std::set<std::string>(designs.begin(), designs.end()), (std::set<std::string>{"d1", "d2", "d3"}));
    EXPECT_EQ(s.Dat.Figures.Points, 20);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label10), "12");
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label11), "2");
}

// 100 score lines, each four times: 300 duplicates. A removal takes 250; the
// table left is scanned again, which finds the other 50; a second removal
// takes those and appends them to results.dup.
TEST_F(RemovalTest, ThreeHundredDuplicatesNeedTwoRemovals)
{
    std::vector<Result> dat;
    std::map<std::string, int32_t> pointsOf; // design line -> tenths
    int32_t total = 0;
    for (int copy = 0; copy < 4; ++copy) {
        for (int k = 0; k < 100; ++k) {
            const std::string design = "s" + std::to_string(k) + "c" + std::to_string(copy);
            dat.push_back({design, Score(10.0 + k * 0.01, k + 1)});
            pointsOf[design] = k + 1;
            total += k + 1;
        }
    }
    ReadAndRank(dat, &Form1Controls::Button5);
    ASSERT_EQ(Store().DupCount, 300);
    ASSERT_EQ(wt::Text(ControlsOf(Form1).Label12), "300");

    auto dupDesigns = [&] {
        const std::string bytes = wt::ReadBytes(Path("results.dup"));
        std::vector<std::string> designs;
        size_t at = 0;
        for (int line = 0; at < bytes.size(); ++line) {
            const size_t end = bytes.find("\r\n", at);
            if (end == std::string::npos)
                break;
            if (line % 2 == 0)
                designs.push_back(bytes.substr(at, end - at));
            at = end + 2;
        }
        return designs;
    };
    auto sumOf = [&](const std::vector<std::string>& designs) {
        int32_t sum = 0;
        for (const std::string& d : designs)
            sum += pointsOf.at(d);
        return sum;
    };
    auto distinctScores = [&] {
        std::set<std::string> scores;
        for (int32_t k = 1; k <= Store().Dat.Figures.Count; ++k)
            scores.insert(Store().Dat.Table[k].ScoreLine);
        return scores.size();
    };

    Press(ControlsOf(Form1).Button2);
    const std::vector<std::string> first = dupDesigns();
    EXPECT_EQ(first.size(), 250u);
    EXPECT_EQ(Store().Dat.Figures.Count, 150);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label9), "150");
    EXPECT_EQ(Store().DupCount, 50);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label12), "50");
    EXPECT_TRUE(ControlsOf(Form1).Button2->isEnabled());
    EXPECT_EQ(distinctScores(), 100u);
    EXPECT_EQ(Store().Dat.Figures.Points, total - sumOf(first));
    EXPECT_EQ(Store().Dat.Figures.Points, sumOf(wt::Designs(Store().Dat.Table, Store().Dat.Figures.Count)));
    const std::vector<int32_t> points = wt::PointsOf(Store().Dat.Table, Store().Dat.Figures.Count);
    EXPECT_TRUE(std::is_sorted(points.rbegin(), points.rend()));

    Press(ControlsOf(Form1).Button2);
    const std::vector<std::string> both = dupDesigns();
    ASSERT_EQ(both.size(), 300u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), both.begin()));
    const std::vector<std::string> second(both.begin() + 250, both.end());
    for (const std::string& d : second)
        EXPECT_EQ(std::count(first.begin(), first.end(), d), 0) << d;
    EXPECT_EQ(Store().Dat.Figures.Count, 100);
    EXPECT_EQ(Store().DupCount, 0);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label12), "0");
    EXPECT_FALSE(ControlsOf(Form1).Button2->isEnabled());
    EXPECT_EQ(distinctScores(), 100u);
    EXPECT_EQ(Store().Dat.Figures.Points, 5050);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label11), "505");
    // Every design line is in exactly one place: the table or one of the files.
    std::multiset<std::string> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    for (const std::string& d : wt::Designs(Store().Dat.Table, Store().Dat.Figures.Count))
        all.insert(d);
    EXPECT_EQ(all.size(), 400u);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 400u);
}

// Every removal appends its results to results.dup, behind what an earlier
// removal left there; the status line says how many were appended and how
// many results.dup now holds. A save afterwards finds every result in
// results.dat or results.dup.
TEST_F(RemovalTest, EachRemovalAppendsToResultsDup)
{
    // 100 score lines, seven times each: 600 duplicates, taken out 250, 250
    // and 100 at a time; the rounds' design lines differ from those kept.
    std::vector<Result> dat;
    for (int copy = 0; copy < 7; ++copy)
        for (int k = 0; k < 100; ++k)
            dat.push_back({"s" + std::to_string(k) + "c" + std::to_string(copy), Score(10.0 + k * 0.01, k + 1)});
    const std::string earlier = wt::Bytes({{"earlier", kS4}});
    wt::WriteBytes(Path("results.dup"), earlier);
    ReadAndRank(dat, &Form1Controls::Button5);
    ASSERT_EQ(Store().DupCount, 600);

    std::string expected = earlier;
    for (const char* status :
         {"results.dup: +250, jetzt 251", "results.dup: +250, jetzt 501", "results.dup: +100, jetzt 601"}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(ControlsOf(Form1).Button2->isEnabled());
        const kalvimo::ResultStore& s = Store();
        for (int32_t k = 1; k <= std::min(s.DupCount, kalvimo::kDupListSize); ++k) {
            const kalvimo::TResult& r = s.Dat.Table[s.DupList[static_cast<size_t>(k)]];
            expected += r.DesignLine + "\r\n" + r.ScoreLine + "\r\n";
        }
        Press(ControlsOf(Form1).Button2);
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        EXPECT_EQ(wt::ReadBytes(Path("results.dup")), expected);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), status);
        EXPECT_EQ(ControlsOf(Form1).Label23->FontColor(), tk::kGreen);
    }
    EXPECT_FALSE(ControlsOf(Form1).Button2->isEnabled());
    EXPECT_EQ(Store().Dat.Figures.Count, 100);

    ControlsOf(Form1).CheckBox2->SetChecked(false);
    ControlsOf(Form1).CheckBox3->SetChecked(false);
    Press(ControlsOf(Form1).Button8);
    ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(wt::ReadBytes(Path("results.dup")), expected);
    std::multiset<std::string> saved;
    for (const char* file : {"results.dat", "results.dup"}) {
        const std::vector<std::string> lines = wt::CrLfLines(wt::ReadBytes(Path(file)));
        for (size_t k = 0; k + 1 < lines.size(); k += 2)
            saved.insert(lines[k] + "|" + lines[k + 1]);
    }
    std::multiset<std::string> original{"earlier|" + kS4};
    for (const Result& r : dat)
        original.insert(r.design + "|" + r.score);
    EXPECT_EQ(saved, original);
}

TEST_F(RemovalTest, RefusesWithItsMessageWhenNotTickedOrWithoutDuplicates)
{
    struct Case {
        const char* name;
        std::vector<Result> dat;
        std::function<void()> after; // what happens after the ranking
    };
    const std::vector<Result> noDups = {{"a", Score(12.0, 10)}, {"b", Score(11.0, 20)}};
    const Case cases[] = {
        {"results.dat unticked", kSix, [this] { ControlsOf(Form1).CheckBox1->SetChecked(false); }},
        {"results.dat read again", kSix, [this] { Read(); }},
        {"no duplicates found, Löschen left enabled", noDups, [this] { ControlsOf(Form1).Button2->setEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ReadAndRank(c.dat, &Form1Controls::Button4);
        c.after();
        ASSERT_TRUE(ControlsOf(Form1).Button2->isEnabled());
        const std::string before = DatState();
        boxes.Clear();
        Press(ControlsOf(Form1).Button2);
        ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
        EXPECT_EQ(boxes.entries[0].kind, Kind::Message);
        EXPECT_EQ(wt::Text(boxes.entries[0].caption), "Kalvimo");
        EXPECT_EQ(boxes.entries[0].icon, tk::MsgIcon::None);
        EXPECT_EQ(wt::Text(boxes.entries[0].text), kNoDupsMessage);
        EXPECT_EQ(DatState(), before);
        EXPECT_FALSE(wt::Exists(Path("results.dup")));
    }
}

// results.dup is written before any points change: when it cannot be
// written, results.dat, its figures, marks and the buttons stay as they were.
TEST_F(RemovalTest, FailedWriteOfResultsDupLeavesEverythingAsBefore)
{
    enum class InTheWay { Folder, Fifo, FullDisk };
    struct Case {
        const char* name;
        InTheWay inTheWay;   // FullDisk: the old file stays, the new one cannot grow
        const char* message; // part of the error report
    };
    const Case cases[] = {
        {"a folder named results.dup", InTheWay::Folder, "results.dup"},
#if !defined(_WIN32) // Windows has no FIFOs in folders
        {"a FIFO named results.dup", InTheWay::Fifo, "dies ist eine benannte Pipe (FIFO)"},
#endif
        {"a write that fails part-way", InTheWay::FullDisk, "results.dup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::filesystem::remove_all(Path("results.dup"));
        const std::string oldDup = "old\r\n12.000000 (1.0 Mpts)\r\n";
        if (c.inTheWay == InTheWay::Folder) {
            std::filesystem::create_directory(Path("results.dup"));
            wt::WriteBytes(Path("results.dup/inside"), "x");
        } else if (c.inTheWay == InTheWay::Fifo) {
#if !defined(_WIN32)
            ASSERT_EQ(mkfifo(Path("results.dup").c_str(), 0600), 0);
#endif
        } else {
            wt::WriteBytes(Path("results.dup"), oldDup);
        }
        ReadAndRank(kSix, &Form1Controls::Button4);
        ASSERT_FALSE(ControlsOf(Form1).Label2->isHidden());
        const std::string before = DatState();
        const std::string listing = wt::Listing(Dir().toStdString());
        boxes.Clear();
        {
            // Room for the old file's size only.
            std::optional<wt::FileSizeLimit> limit;
            if (c.inTheWay == InTheWay::FullDisk) {
#if defined(_WIN32)
                limit.emplace("results.dup");
#else
                limit.emplace(oldDup.size());
#endif
                ASSERT_TRUE(limit->Active());
            }
            Press(ControlsOf(Form1).Button2);
        }
        if (c.inTheWay == InTheWay::Folder) {
            EXPECT_EQ(wt::ReadBytes(Path("results.dup/inside")), "x");
        } else if (c.inTheWay == InTheWay::Fifo) {
            EXPECT_TRUE(std::filesystem::is_fifo(Path("results.dup")));
        } else {
            EXPECT_EQ(wt::ReadBytes(Path("results.dup")), oldDup);
        }
        EXPECT_EQ(DatState(), before);
        EXPECT_EQ(wt::Listing(Dir().toStdString()), listing); // no temporary file left behind
        ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
        EXPECT_EQ(boxes.entries[0].kind, Kind::ErrorReport);
        EXPECT_NE(wt::Text(boxes.entries[0].text).find("results.dup"), std::string::npos) << wt::Describe(boxes);
        EXPECT_NE(wt::Text(boxes.entries[0].text).find(c.message), std::string::npos) << wt::Describe(boxes);
    }
}

} // namespace
