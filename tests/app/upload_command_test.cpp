// The "results.txt" button: pouring results.txt into the bunker, taking the
// next upload set out of it, the checks and refusals, and the key filter of
// the target field.
#include <map>
#include <set>

#include "app/Unit3.h"
#include "toolkit/colors.h"
#include "core/upload/choose_upload_set.h"
#include "window_test_support.h"

namespace {

using Kind = tk::RecordingDialogs::Kind;
using wt::AsResults;
using wt::Result;
using wt::Score;

struct Entry {
    std::string design;
    int percent; // whole percentages keep the shown best simple
    int32_t tenths;
};

// Entries named r1, r2, ... with the given points and distinct percentages.
std::vector<Entry> Named(const std::vector<int32_t>& tenths)
{
    std::vector<Entry> out;
    for (size_t k = 0; k < tenths.size(); ++k)
        out.push_back({"r" + std::to_string(k + 1), static_cast<int>(10 + (k * 7) % 23), tenths[k]});
    return out;
}

// The small-target example: 20 results, 41,2 Mpts in all, the last eleven of
// the ranked bunker 6,7 Mpts.
const std::vector<int32_t> kSmall = {60, 60, 50, 45, 40, 30, 25, 20, 15, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
// The large-target example, whole Mpts in tenths.
const std::vector<int32_t> kLarge = {7800, 7300, 7000, 6800, 5900, 5900, 5600, 4600, 4000, 3900,
                                     3900, 3800, 2800, 2800, 2400, 2100, 1600, 1400, 1200, 700};

const char* const kNoData = "Keine Daten vorhanden (Daten einlesen?)";
const char* const kTooLittle = "Zu wenig Daten im Bunker";

class UploadCommandTest : public WindowTest {
protected:
    // results.txt gets the entries at the given indexes, bunker.rst the rest,
    // each in the order given; both are read.
    void ReadSplit(const std::vector<Entry>& entries, const std::set<size_t>& toTxt)
    {
        std::vector<Entry> txt, bunker;
        for (size_t k = 0; k < entries.size(); ++k)
            (toTxt.count(k) ? txt : bunker).push_back(entries[k]);
        WriteResults("results.txt", AsResults(txt));
        WriteResults("bunker.rst", AsResults(bunker));
        poured_ = bunker;
        poured_.insert(poured_.end(), txt.begin(), txt.end());
        Read();
        ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }

    // bunker.rst's results followed by results.txt's: the bunker once poured.
    std::vector<Entry> poured_;

    // Generated results with one-byte design lines.
    void Generate(const char* name, int64_t count, uint64_t seed) { WindowTest::Generate(name, count, seed, 0, 1); }

    // Everything a refused command must leave as it was.
    std::string State()
    {
        const kalvimo::ResultStore& s = Store();
        std::string out = std::to_string(s.Txt.Figures.Count) + "|" + std::to_string(s.Txt.Figures.Points) + "|" +
                          std::to_string(s.Txt.Figures.Best) + "|" + std::to_string(s.Bunker.Figures.Count) + "|" +
                          std::to_string(s.Bunker.Figures.Points) + "|" + std::to_string(s.Bunker.Figures.Best) + "|";
        out += std::to_string(std::hash<std::string>{}(wt::TableBytes(s.Txt.Table, s.Txt.Figures.Count))) + "|";
        out += std::to_string(std::hash<std::string>{}(wt::TableBytes(s.Bunker.Table, s.Bunker.Figures.Count))) + "|";
        for (tk::Label* l : {ControlsOf(Form1).Label13, ControlsOf(Form1).Label14, ControlsOf(Form1).Label15,
                             ControlsOf(Form1).Label17, ControlsOf(Form1).Label18, ControlsOf(Form1).Label19})
            out += wt::Text(l) + "|";
        for (tk::Label* m : {ControlsOf(Form1).Label4, ControlsOf(Form1).Label24, ControlsOf(Form1).Label25,
                             ControlsOf(Form1).Label26})
            out += m->isHidden() ? "-" : "+";
        out += std::string("|") + (ControlsOf(Form1).CheckBox2->CaptionIsWindowText() ? "text" : "red") +
               (ControlsOf(Form1).CheckBox3->CaptionIsWindowText() ? " text" : " red");
        return out + "|" + wt::EnabledCommands(*Form1);
    }
};

TEST_F(UploadCommandTest, WithoutAnyResultsOnlyTheMessageIsShown)
{
    WriteResults("results.txt", {});
    WriteResults("bunker.rst", {});
    Read();
    ControlsOf(Form1).Label24->show();
    ControlsOf(Form1).Label26->show();
    wt::SetEnabledCommands(*Form1, "Button1 Button2 Btn_genResults");
    const std::string before = State();
    Press(ControlsOf(Form1).Btn_genResults);
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, Kind::Message);
    EXPECT_EQ(wt::Text(boxes.entries[0].caption), "Kalvimo");
    EXPECT_EQ(wt::Text(boxes.entries[0].text), kNoData);
    EXPECT_EQ(State(), before);
}

struct RunCase {
    const char* name;
    std::vector<Entry> entries;
    std::set<size_t> toTxt;
    bool bunkerTicked;
    const char* target;
    int32_t tenths; // the target the command must take from the text
};

// A whole run: the set taken is the one the search chooses over the bunker
// as it stands after pouring (ranked by points when bunker.rst is ticked).
TEST_F(UploadCommandTest, TakesTheChosenSetOutOfTheBunker)
{
    std::vector<int32_t> withZero = kSmall;
    withZero.push_back(0); // the last position is never taken: it must stay
    const RunCase cases[] = {
        {"small target, ranked bunker", Named(kSmall), {0, 3, 7, 12, 19}, true, "20", 200},
        {"small target, a 0-point result that is not taken", Named(withZero), {2, 20}, true, "20", 200},
        {"large target, ranked bunker", Named(kLarge), {1, 5, 6, 10, 18}, true, "5820", 58200},
        {"bunker unticked: searched as poured",
         Named({9, 1, 30, 2, 60, 3, 45, 4, 15, 5, 25, 6, 50, 7, 40, 8, 20, 10, 60, 12}),
         {1, 2, 3},
         false,
         "30",
         300},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ReadSplit(c.entries, c.toTxt);
        ControlsOf(Form1).CheckBox3->SetChecked(c.bunkerTicked);
        Form1->SetTargetText(QString::fromUtf8(c.target));
        wt::SetEnabledCommands(*Form1, "Button1 Button5 Button9 Btn_genResults");

        // The bunker the search works on, and what it chooses there.
        std::vector<Entry> searched = poured_;
        if (c.bunkerTicked)
            wt::RankDescending(searched, [](const Entry& e) { return e.tenths; });
        std::vector<int32_t> points;
        for (const Entry& e : searched)
            points.push_back(e.tenths);
        const kalvimo::UploadSet chosen = kalvimo::ChooseUploadSet(points, c.tenths);
        ASSERT_FALSE(chosen.positions.empty());

        Press(ControlsOf(Form1).Btn_genResults);
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);

        const kalvimo::ResultStore& s = Store();
        const int32_t n = static_cast<int32_t>(c.entries.size());
        // results.txt: the chosen positions in the order the search took them.
        std::vector<int32_t> takenPoints;
        std::multiset<std::string> taken;
        int32_t sum = 0;
        int best = 0;
        for (int32_t p : chosen.positions) {
            const Entry& e = searched[static_cast<size_t>(p - 1)];
            takenPoints.push_back(e.tenths);
            taken.insert(e.design);
            sum += e.tenths;
            best = std::max(best, e.percent);
        }
        ASSERT_EQ(s.Txt.Figures.Count, static_cast<int32_t>(chosen.positions.size()));
        EXPECT_EQ(wt::PointsOf(s.Txt.Table, s.Txt.Figures.Count), takenPoints);
        const std::vector<std::string> txtDesigns = wt::Designs(s.Txt.Table, s.Txt.Figures.Count);
        EXPECT_EQ(std::multiset<std::string>(txtDesigns.begin(), txtDesigns.end()), taken);
        if (!c.bunkerTicked) {
            // No ties to blur it: the exact designs in the search's order.
            std::vector<std::string> expected;
            for (int32_t p : chosen.positions)
                expected.push_back(searched[static_cast<size_t>(p - 1)].design);
            EXPECT_EQ(txtDesigns, expected);
        }
        EXPECT_EQ(s.Txt.Figures.Points, sum);
        EXPECT_EQ(s.Txt.Figures.Points, chosen.sum);
        EXPECT_DOUBLE_EQ(s.Txt.Figures.Best, best);

        // The bunker: exactly the others, ranked by points.
        int32_t total = 0;
        std::multiset<std::string> left;
        int leftBest = 0;
        for (const Entry& e : c.entries) {
            total += e.tenths;
            if (!taken.count(e.design)) {
                left.insert(e.design);
                leftBest = std::max(leftBest, e.percent);
            }
        }
        ASSERT_EQ(s.Bunker.Figures.Count, n - s.Txt.Figures.Count);
        const std::vector<std::string> bunkerDesigns = wt::Designs(s.Bunker.Table, s.Bunker.Figures.Count);
        EXPECT_EQ(std::multiset<std::string>(bunkerDesigns.begin(), bunkerDesigns.end()), left);
        const std::vector<int32_t> bunkerPoints = wt::PointsOf(s.Bunker.Table, s.Bunker.Figures.Count);
        EXPECT_TRUE(std::is_sorted(bunkerPoints.rbegin(), bunkerPoints.rend()));
        EXPECT_EQ(s.Bunker.Figures.Points, total - sum);
        EXPECT_DOUBLE_EQ(s.Bunker.Figures.Best, leftBest);
        // Taken entries keep their real points in results.txt, not the 0 they
        // carried in the bunker.
        for (int32_t k = 1; k <= s.Txt.Figures.Count; ++k)
            EXPECT_GT(s.Txt.Table[k].Points, 0) << k;

        // The grid.
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label13), std::to_string(s.Txt.Figures.Count));
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label14), std::to_string(best));
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label17), std::to_string(s.Bunker.Figures.Count));
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label18), std::to_string(leftBest));
        const auto mpts = [](int32_t t) {
            return std::to_string(t / 10) + (t % 10 ? "," + std::to_string(t % 10) : "");
        };
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label15), mpts(sum));
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label19), mpts(total - sum));
        EXPECT_TRUE(ControlsOf(Form1).Label4->isHidden());
        EXPECT_TRUE(ControlsOf(Form1).Label24->isHidden());
        EXPECT_TRUE(ControlsOf(Form1).Label25->isHidden());
        EXPECT_EQ(ControlsOf(Form1).Label26->isHidden(), !c.bunkerTicked);
        EXPECT_TRUE(ControlsOf(Form1).Gauge6->isHidden());
        EXPECT_EQ(ControlsOf(Form1).CheckBox2->CaptionColor(), tk::kRed);
        EXPECT_FALSE(ControlsOf(Form1).CheckBox2->CaptionIsWindowText());
        EXPECT_EQ(ControlsOf(Form1).CheckBox3->CaptionColor(), tk::kRed);
        EXPECT_FALSE(ControlsOf(Form1).CheckBox3->CaptionIsWindowText());
        EXPECT_EQ(wt::EnabledCommands(*Form1), "Button1 Button5 Button9 Btn_genResults");
    }
}

TEST_F(UploadCommandTest, SmallTargetExampleGivesFourteenResults)
{
    // Position 20 is never used; the ten above it come first, then 4, 5, 6, 9.
    ReadSplit(Named(kSmall), {});
    Form1->SetTargetText(QStringLiteral("20"));
    Press(ControlsOf(Form1).Btn_genResults);
    EXPECT_EQ(wt::Designs(Store().Txt.Table, Store().Txt.Figures.Count),
              (std::vector<std::string>{"r19", "r18", "r17", "r16", "r15", "r14", "r13", "r12", "r11", "r10", "r4",
                                        "r5", "r6", "r9"}));
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label15), "19,6");
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label13), "14");
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label17), "6");
}

// The checks on the bunker after pouring: at least 20 results, enough points
// for the target, and a target not below the last eleven results.
TEST_F(UploadCommandTest, BunkerChecksAtTheirBoundaries)
{
    struct Case {
        const char* target;
        bool passes;
    };
    const Case cases[] = {
        {"41,2", true},                 // all the bunker holds
        {"41,29", true},                // cut to 41,2, not rounded up
        {"41,3", false}, {"6,7", true}, // the last eleven
        {"6,6", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Restart();
        ReadSplit(Named(kSmall), {1, 2, 3});
        Form1->SetTargetText(QString::fromUtf8(c.target));
        Press(ControlsOf(Form1).Btn_genResults);
        const bool tooLittle = !boxes.entries.empty() && wt::Text(boxes.entries[0].text) == kTooLittle;
        EXPECT_EQ(tooLittle, !c.passes) << wt::Describe(boxes);
        if (c.passes) {
            EXPECT_GT(Store().Txt.Figures.Count, 0);
        } else {
            EXPECT_EQ(Store().Txt.Figures.Count, 0);
            EXPECT_EQ(Store().Bunker.Figures.Count, 20);
        }
    }
}

// What is done before the target is taken stays done: results.txt is in the
// bunker, which is ranked; results.txt's caption is not marked as changed.
TEST_F(UploadCommandTest, RefusalAfterPouringLeavesThePouredBunker)
{
    struct Case {
        const char* name;
        size_t results;
        const char* target;
        Kind kind;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {"19 results", 19, "20", Kind::Message, "Kalvimo", kTooLittle},
        {"target that is no number", 20, "abc", Kind::Box, "Fehler",
         "EConvertError\r\n'abc' ist kein gültiger Gleitkommawert"},
        {"empty target", 20, "", Kind::Box, "Fehler", "EConvertError\r\n'' ist kein gültiger Gleitkommawert"},
        {"largest target", 20, "214748364,7", Kind::Message, "Kalvimo", kTooLittle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        const std::vector<int32_t> points(kSmall.begin(), kSmall.begin() + static_cast<long>(c.results));
        ReadSplit(Named(points), {0, 5, 6, 7});
        ControlsOf(Form1).Label4->show();
        ControlsOf(Form1).Label25->show();
        Form1->SetTargetText(QString::fromUtf8(c.target));
        wt::SetEnabledCommands(*Form1, "Button1 Button4 Btn_genResults");
        Press(ControlsOf(Form1).Btn_genResults);

        ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
        EXPECT_EQ(boxes.entries[0].kind, c.kind);
        EXPECT_EQ(wt::Text(boxes.entries[0].caption), c.caption);
        EXPECT_EQ(wt::Text(boxes.entries[0].text), c.text);
        if (c.kind == Kind::Box) {
            EXPECT_EQ(boxes.entries[0].icon, tk::MsgIcon::Error);
            EXPECT_EQ(boxes.entries[0].owner, Form1);
        }
        const kalvimo::ResultStore& s = Store();
        EXPECT_EQ(s.Txt.Figures.Count, 0);
        EXPECT_EQ(s.Txt.Figures.Points, 0);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label13), "0");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label14), "0");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label15), "0");
        EXPECT_EQ(s.Bunker.Figures.Count, static_cast<int32_t>(c.results));
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label17), std::to_string(c.results));
        const std::vector<int32_t> ranked = wt::PointsOf(s.Bunker.Table, s.Bunker.Figures.Count);
        EXPECT_EQ(ranked, points); // the example is already in points order
        EXPECT_TRUE(ControlsOf(Form1).Label4->isHidden());
        EXPECT_TRUE(ControlsOf(Form1).Label24->isHidden());
        EXPECT_TRUE(ControlsOf(Form1).Label25->isHidden());
        EXPECT_FALSE(ControlsOf(Form1).Label26->isHidden());
        EXPECT_TRUE(ControlsOf(Form1).CheckBox2->CaptionIsWindowText());
        EXPECT_FALSE(ControlsOf(Form1).CheckBox3->CaptionIsWindowText());
        EXPECT_EQ(wt::EnabledCommands(*Form1), "Button1 Button4 Btn_genResults");

        // Nothing is lost: a good target builds the set from the whole bunker.
        boxes.Clear();
        Form1->SetTargetText(QStringLiteral("20"));
        if (c.results >= 20) {
            Press(ControlsOf(Form1).Btn_genResults);
            EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
            EXPECT_EQ(s.Txt.Figures.Count + s.Bunker.Figures.Count, static_cast<int32_t>(c.results));
            EXPECT_GT(s.Txt.Figures.Count, 0);
        }
    }
}

TEST_F(UploadCommandTest, TargetBeyondTheRangeOfTenthsIsRefusedBeforeAnythingChanges)
{
    ReadSplit(Named(kSmall), {2, 4});
    ControlsOf(Form1).Label24->show();
    Form1->SetTargetText(QStringLiteral("214748364,8"));
    const std::string before = State();
    Press(ControlsOf(Form1).Btn_genResults);
    ASSERT_TRUE(wt::OneErrorBox(boxes));
    EXPECT_NE(wt::Text(boxes.entries[0].text).find("214748364,8"), std::string::npos) << wt::Describe(boxes);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Store().Txt.Figures.Count, 2);
}

// The target field takes no "-", but the calculator's OK copies whatever
// its size field holds: a target below 0 is refused before anything changes.
TEST_F(UploadCommandTest, TargetBelowZeroFromTheCalculatorIsRefusedBeforeAnythingChanges)
{
    ReadSplit(Named(kSmall), {2, 4});
    ControlsOf(Form1).Label24->show();
    ControlsOf(Form1).Button9->setEnabled(true);
    ControlsOf(Form1).Button9->click();
    ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    ControlsOf(Form1->Form3()).Edit6->SetText(QStringLiteral("-5"));
    ControlsOf(Form1->Form3()).BitBtn1->click();
    ASSERT_EQ(wt::Text(Form1->TargetText()), "-5");
    boxes.Clear();
    const std::string before = State();

    Press(ControlsOf(Form1).Btn_genResults);

    ASSERT_TRUE(wt::OneErrorBox(boxes));
    EXPECT_EQ(wt::Text(boxes.entries[0].text), "Das Ziel '-5' Mpts ist kleiner als 0.");
    EXPECT_EQ(State(), before);
}

TEST_F(UploadCommandTest, BunkerThatWouldPassItsCapacityIsRefusedBeforeAnythingChanges)
{
    Generate("bunker.rst", 99995, 1);
    Generate("results.txt", 6, 2);
    Read();
    ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    ASSERT_EQ(Store().Bunker.Figures.Count, 99995);
    ControlsOf(Form1).Label24->show();
    const std::string before = State();
    Press(ControlsOf(Form1).Btn_genResults);
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, Kind::Message);
    EXPECT_NE(wt::Text(boxes.entries[0].text).find("100000"), std::string::npos) << wt::Describe(boxes);
    EXPECT_EQ(State(), before);

    // One result fewer fills the bunker exactly: that is poured.
    Generate("results.txt", 5, 3);
    ControlsOf(Form1).CheckBox3->SetChecked(false); // keeps the bunker; not ranked before the search
    Read();
    ASSERT_EQ(Store().Txt.Figures.Count, 5);
    boxes.Clear();
    Press(ControlsOf(Form1).Btn_genResults);
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_GT(Store().Txt.Figures.Count, 0);
    EXPECT_EQ(Store().Txt.Figures.Count + Store().Bunker.Figures.Count, 100000);
}

TEST_F(UploadCommandTest, KeyFilterTakesDigitsAndOneCommaWithOneDigitBehindIt)
{
    struct Case {
        const char* text;
        int cursor; // -1: at the end
        char typed;
        const char* after;
    };
    const Case cases[] = {
        {"5000", -1, '.', "5000,"},
        {"5000", -1, ',', "5000,"},
        {"5000", -1, '7', "50007"},
        {"5000", -1, '-', "5000"},
        {"5000", -1, 'a', "5000"},
        {"5000", -1, ' ', "5000"},
        {"5000", -1, tk::kBackspace, "500"},
        {"", -1, '-', ""},
        {"", -1, '3', "3"},
        {"5000,", -1, ',', "5000,"},
        {"5000,", -1, '.', "5000,"},
        {"5000,", -1, '5', "5000,5"},
        {"5000,", -1, '-', "5000,"},
        {"5000,5", -1, '1', "5000,5"},
        {"5000,5", -1, ',', "5000,5"},
        {"5000,5", 0, '1', "5000,5"}, // the whole text counts, not the caret
        {"5000,5", -1, tk::kBackspace, "5000,"},
        {"5000,5", -1, '-', "5000,5"},
        {"5000,5", 4, tk::kBackspace, "500,5"},
        {"12,", 1, '.', "12,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' + " + std::to_string(static_cast<int>(c.typed)));
        Form1->SetTargetText(QString::fromUtf8(c.text));
        if (c.cursor >= 0)
            ControlsOf(Form1).Edit1->setCursorPosition(c.cursor);
        ControlsOf(Form1).Edit1->TypeChar(c.typed);
        EXPECT_EQ(wt::Text(Form1->TargetText()), c.after);
    }
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
}

} // namespace
