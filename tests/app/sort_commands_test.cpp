// The two "Sortieren" commands: which rows they rank and in which order, the
// marks, the red captions, the gauges, and the duplicates of results.dat.
#include <cmath>

#include "toolkit/colors.h"
#include "window_test_support.h"

namespace {

using wt::AsResults;
using wt::Result;
using wt::Score;

enum class Key { Percent, Points };

// One result by its numbers; the file holds its score line.
struct Entry {
    std::string design;
    double percent;
    int tenths;
};

std::vector<std::string> DesignsOf(const std::vector<Entry>& entries)
{
    std::vector<std::string> designs;
    for (const Entry& e : entries)
        designs.push_back(e.design);
    return designs;
}

std::vector<std::string> RankedDesigns(std::vector<Entry> entries, Key key)
{
    wt::RankDescending(
        entries, [key](const Entry& e) { return key == Key::Percent ? e.percent : static_cast<double>(e.tenths); });
    return DesignsOf(entries);
}

// Eight results: percentages and points in different orders.
const std::vector<Entry> kDat = {{"d1", 11.5, 40},   {"d2", 14.25, 10}, {"d3", 9.75, 80}, {"d4", 13.0, 20},
                                 {"d5", 12.125, 70}, {"d6", 10.0, 30},  {"d7", 15.5, 60}, {"d8", 8.5, 50}};
// Equal points: [5 (first), 5 (second), 9] ranks to [9, 5 (second), 5 (first)].
const std::vector<Entry> kTxt = {{"t1", 12.0, 5}, {"t2", 13.0, 5}, {"t3", 11.0, 9}};
const std::vector<Entry> kBunkerOne = {{"b1", 12.0, 5}};

struct RowView {
    const char* file;
    tk::CheckBox* box;
    tk::Label *percentMark, *pointsMark, *count, *best, *points;
    tk::Gauge *percentGauge, *pointsGauge;
};

class SortCommandsTest : public WindowTest {
protected:
    std::array<RowView, 3> Rows()
    {
        const Form1Controls f(*Form1);
        return {
            RowView{"results.dat", f.CheckBox1, f.Label2, f.Label3, f.Label9, f.Label10, f.Label11, f.Gauge1, f.Gauge2},
            RowView{"results.txt", f.CheckBox2, f.Label4, f.Label24, f.Label13, f.Label14, f.Label15, f.Gauge3,
                    f.Gauge4},
            RowView{"bunker.rst", f.CheckBox3, f.Label25, f.Label26, f.Label17, f.Label18, f.Label19, f.Gauge5,
                    f.Gauge6}};
    }

    void ReadAll(const std::vector<Entry>& dat, const std::vector<Entry>& txt, const std::vector<Entry>& bunker)
    {
        WriteResults("results.dat", AsResults(dat));
        WriteResults("results.txt", AsResults(txt));
        WriteResults("bunker.rst", AsResults(bunker));
        for (const RowView& r : Rows())
            r.box->SetChecked(true);
        Read();
        ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }
};

// The last value a sort of n results sets: (n - 1) / n * 100, halves to even.
int LastGaugeValue(size_t n)
{
    return static_cast<int>(std::nearbyint(100.0 * static_cast<double>(n - 1) / static_cast<double>(n)));
}

struct RankCase {
    const char* name;
    Key key;
    std::array<bool, 3> ticked;
    bool emptyTxt; // results.txt read from an empty file
};

TEST_F(SortCommandsTest, RanksTickedTablesOfTwoOrMoreResultsAndMarksThem)
{
    const RankCase cases[] = {
        {"percent, all ticked", Key::Percent, {true, true, true}, false},
        {"points, all ticked", Key::Points, {true, true, true}, false},
        {"percent, results.dat unticked", Key::Percent, {false, true, true}, false},
        {"points, only results.dat", Key::Points, {true, false, false}, false},
        {"points, results.txt empty", Key::Points, {true, true, true}, true},
        {"percent, nothing ticked", Key::Percent, {false, false, false}, false},
    };
    for (const RankCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        const std::vector<Entry> txt = c.emptyTxt ? std::vector<Entry>{} : kTxt;
        ReadAll(kDat, txt, kBunkerOne);
        const std::vector<Entry>* contents[] = {&kDat, &txt, &kBunkerOne};
        const auto rows = Rows();
        std::array<std::array<std::string, 3>, 3> figures;
        for (size_t r = 0; r < 3; ++r) {
            rows[r].box->SetChecked(c.ticked[r]);
            // The mark of the other key is shown, so that a ranked row must
            // hide it and a skipped row keeps it.
            (c.key == Key::Percent ? rows[r].pointsMark : rows[r].percentMark)->show();
            figures[r] = {wt::Text(rows[r].count), wt::Text(rows[r].best), wt::Text(rows[r].points)};
        }
        wt::SetEnabledCommands(*Form1, "Button1 Button4 Button5 Button8");
        Press(c.key == Key::Percent ? ControlsOf(Form1).Button4 : ControlsOf(Form1).Button5);

        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        const kalvimo::ResultStore& s = Store();
        const kalvimo::ResultTable* tables[] = {&s.Dat.Table, &s.Txt.Table, &s.Bunker.Table};
        const int32_t counts[] = {s.Dat.Figures.Count, s.Txt.Figures.Count, s.Bunker.Figures.Count};
        for (size_t r = 0; r < 3; ++r) {
            SCOPED_TRACE(rows[r].file);
            const bool ranked = c.ticked[r] && contents[r]->size() > 1;
            ASSERT_EQ(counts[r], static_cast<int32_t>(contents[r]->size()));
            EXPECT_EQ(wt::Designs(*tables[r], counts[r]),
                      ranked ? RankedDesigns(*contents[r], c.key) : DesignsOf(*contents[r]));
            tk::Label* keyMark = c.key == Key::Percent ? rows[r].percentMark : rows[r].pointsMark;
            tk::Label* otherMark = c.key == Key::Percent ? rows[r].pointsMark : rows[r].percentMark;
            EXPECT_EQ(keyMark->isHidden(), !ranked);
            EXPECT_EQ(otherMark->isHidden(), ranked);
            EXPECT_EQ(rows[r].box->CaptionIsWindowText(), !ranked);
            if (ranked) {
                EXPECT_EQ(rows[r].box->CaptionColor(), tk::kRed);
            }
            // Gauges: hidden afterwards; the ranked column's gauge holds the
            // value of the last pass, the other gauge of the row was not used.
            tk::Gauge* keyGauge = c.key == Key::Percent ? rows[r].percentGauge : rows[r].pointsGauge;
            tk::Gauge* otherGauge = c.key == Key::Percent ? rows[r].pointsGauge : rows[r].percentGauge;
            EXPECT_TRUE(keyGauge->isHidden());
            EXPECT_TRUE(otherGauge->isHidden());
            EXPECT_EQ(keyGauge->Progress(), ranked ? LastGaugeValue(contents[r]->size()) : 0);
            EXPECT_EQ(otherGauge->Progress(), 0);
            // Ranking changes no figure.
            EXPECT_EQ(wt::Text(rows[r].count), figures[r][0]);
            EXPECT_EQ(wt::Text(rows[r].best), figures[r][1]);
            EXPECT_EQ(wt::Text(rows[r].points), figures[r][2]);
        }
        EXPECT_EQ(wt::EnabledCommands(*Form1), "Button1 Button4 Button5 Button8");
    }
}

TEST_F(SortCommandsTest, EightResultsLeaveTheGaugeAtTheLastPassValue)
{
    ReadAll(kDat, kTxt, kBunkerOne);
    Press(ControlsOf(Form1).Button5);
    // Passes 1..7 of 8 show 12, 25, 38, 50, 62, 75, 88: the last one stays.
    EXPECT_EQ(ControlsOf(Form1).Gauge2->Progress(), 88);
    EXPECT_EQ(ControlsOf(Form1).Gauge4->Progress(), 67); // three results: 2 / 3
    EXPECT_TRUE(ControlsOf(Form1).Gauge2->isHidden());
    EXPECT_TRUE(ControlsOf(Form1).Gauge4->isHidden());
}

TEST_F(SortCommandsTest, SecondSortByTheOtherKeySwapsTheMarks)
{
    ReadAll(kDat, kTxt, kBunkerOne);
    Press(ControlsOf(Form1).Button4);
    ASSERT_FALSE(ControlsOf(Form1).Label2->isHidden());
    Press(ControlsOf(Form1).Button5);
    EXPECT_TRUE(ControlsOf(Form1).Label2->isHidden());
    EXPECT_FALSE(ControlsOf(Form1).Label3->isHidden());
    EXPECT_TRUE(ControlsOf(Form1).Label4->isHidden());
    EXPECT_FALSE(ControlsOf(Form1).Label24->isHidden());
    EXPECT_EQ(wt::Designs(Store().Dat.Table, 8), RankedDesigns(kDat, Key::Points));
}

struct DupCase {
    const char* name;
    std::vector<Result> dat;
    Key key;
    bool ticked;
    bool loeschenBefore;
    const char* label12;
    int32_t dupCount;
    bool loeschenAfter;
};

TEST_F(SortCommandsTest, DuplicateScanFillsTheDupsCellAndEnablesLoeschenOnlyWhenItFindsSome)
{
    const std::vector<Result> pair = {{"a", Score(12.0, 30)}, {"b", Score(11.0, 20)}, {"c", Score(12.0, 30)}};
    const std::vector<Result> triple = {
        {"a", Score(12.0, 30)}, {"b", Score(12.0, 30)}, {"c", Score(11.0, 20)}, {"d", Score(12.0, 30)}};
    const std::vector<Result> none = {{"a", Score(12.0, 30)}, {"a", Score(12.0, 31)}, {"a", Score(11.0, 30)}};
    const DupCase cases[] = {
        {"one pair by percentage", pair, Key::Percent, true, false, "1", 1, true},
        {"one pair by points", pair, Key::Points, true, false, "1", 1, true},
        {"three alike by points", triple, Key::Points, true, false, "2", 2, true},
        {"no duplicates, Löschen stays disabled", none, Key::Percent, true, false, "0", 0, false},
        {"no duplicates, Löschen stays enabled", none, Key::Points, true, true, "0", 0, true},
        {"results.dat not ticked", pair, Key::Points, false, false, "0", 0, false},
    };
    for (const DupCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ControlsOf(Form1).CheckBox1->SetChecked(true);
        WriteResults("results.dat", c.dat);
        Read();
        ControlsOf(Form1).CheckBox1->SetChecked(c.ticked);
        ControlsOf(Form1).Button2->setEnabled(c.loeschenBefore);
        Press(c.key == Key::Percent ? ControlsOf(Form1).Button4 : ControlsOf(Form1).Button5);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label12), c.label12);
        EXPECT_EQ(Store().DupCount, c.dupCount);
        EXPECT_EQ(ControlsOf(Form1).Button2->isEnabled(), c.loeschenAfter);
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }
}

} // namespace
