#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/upload/bunker.h"
#include "core/upload/choose_upload_set.h"

namespace kalvimo {
namespace {

class BunkerTest : public ::testing::Test {
protected:
    // Entries b1, b2, ... in the bunker and t1, t2, ... in results.txt.
    void Fill(const std::vector<int32_t>& bunker, const std::vector<int32_t>& txt)
    {
        auto put = [](ResultTable& table, int32_t& count, int32_t& sum, double& best,
                      const std::vector<int32_t>& points, const char* prefix) {
            for (size_t k = 0; k < points.size(); ++k) {
                const double percent = 10.0 + static_cast<double>((k * 7) % 23);
                table[++count] = TResult{prefix + std::to_string(k + 1), "s", percent, points[k]};
                sum += points[k];
                best = std::max(best, percent);
            }
        };
        put(s->Bunker.Table, s->Bunker.Figures.Count, s->Bunker.Figures.Points, s->Bunker.Figures.Best, bunker, "b");
        put(s->Txt.Table, s->Txt.Figures.Count, s->Txt.Figures.Points, s->Txt.Figures.Best, txt, "t");
    }
    std::vector<std::string> Designs(const ResultTable& t, int32_t n) const
    {
        std::vector<std::string> out;
        for (int32_t k = 1; k <= n; ++k)
            out.push_back(t[k].DesignLine);
        return out;
    }
    std::unique_ptr<ResultStore> s = std::make_unique<ResultStore>();
};

const std::vector<int32_t> kSmall = {60, 60, 50, 45, 40, 30, 25, 20, 15, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

TEST_F(BunkerTest, PouringMovesResultsTxtBehindTheBunker)
{
    Fill({7, 5}, {9, 3, 1});
    s->Txt.Figures.Best = 99.0;
    PourTxtIntoBunker(*s);
    EXPECT_EQ(Designs(s->Bunker.Table, s->Bunker.Figures.Count),
              (std::vector<std::string>{"b1", "b2", "t1", "t2", "t3"}));
    EXPECT_EQ(s->Bunker.Figures.Points, 25);
    EXPECT_DOUBLE_EQ(s->Bunker.Figures.Best, 99.0);
    EXPECT_EQ(s->Txt.Figures.Count, 0);
    EXPECT_EQ(s->Txt.Figures.Points, 0);
    EXPECT_DOUBLE_EQ(s->Txt.Figures.Best, 0.0);
    EXPECT_TRUE(s->Txt.Table[1].DesignLine.empty());
}

TEST_F(BunkerTest, PouringThatCannotFitChangesNothing)
{
    Fill({7}, {9, 3});
    s->Bunker.Figures.Count = kBunkerCapacity - 1;
    EXPECT_FALSE(TxtFitsIntoBunker(*s));
    try {
        PourTxtIntoBunker(*s);
        ADD_FAILURE() << "poured past the capacity";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Capacity);
        EXPECT_EQ(std::string(e.what()), BunkerFullMessage());
        EXPECT_NE(std::string(e.what()).find("100000"), std::string::npos);
    }
    s->Bunker.Figures.Count = 1;
    s->Bunker.Figures.Points = 2147483647 - 11;
    EXPECT_THROW(PourTxtIntoBunker(*s), RangeError);
    EXPECT_EQ(s->Txt.Figures.Count, 2);
    EXPECT_EQ(s->Bunker.Figures.Count, 1);
    EXPECT_EQ(s->Txt.Table[1].DesignLine, "t1");
}

// The refusals before anything changes, in their order; a target that is no
// number is left to the step that takes it.
TEST_F(BunkerTest, RefusalsBeforePouring)
{
    struct Case {
        const char* name;
        int32_t bunker, txt;
        const char* target;
        UploadRefusal refusal;
        std::string message;
    };
    const Case cases[] = {
        {"nothing read", 0, 0, "-5", UploadRefusal::NoData, kNoDataMessage},
        {"bunker full", kBunkerCapacity - 1, 2, "-5", UploadRefusal::BunkerFull, BunkerFullMessage()},
        {"target below 0", 5, 2, "-5", UploadRefusal::BadTarget, "Das Ziel '-5' Mpts ist kleiner als 0."},
        {"target too large", 5, 0, "214748364,8", UploadRefusal::BadTarget, "Das Ziel '214748364,8' Mpts ist zu groß."},
        {"target no number", 0, 2, "abc", UploadRefusal::None, ""},
        {"good target", kBunkerCapacity - 2, 2, "5000", UploadRefusal::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->Bunker.Figures.Count = c.bunker;
        s->Txt.Figures.Count = c.txt;
        const UploadCheck check = CheckBeforePouring(*s, c.target);
        EXPECT_EQ(check.refusal, c.refusal);
        EXPECT_EQ(check.message, c.message);
    }
}

// At least 20 results, enough points for the target, and a target not below
// the points of the last eleven.
TEST_F(BunkerTest, CheckAtItsBoundaries)
{
    struct Case {
        size_t results;
        int32_t target;
        bool enough;
    };
    const Case cases[] = {
        {20, 412, true},  {20, 413, false}, // all the bunker holds
        {20, 67, true},   {20, 66, false},  // the last eleven
        {19, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.results) + " results, target " + std::to_string(c.target));
        s = std::make_unique<ResultStore>();
        Fill(std::vector<int32_t>(kSmall.begin(), kSmall.begin() + static_cast<long>(c.results)), {});
        EXPECT_EQ(BunkerHoldsEnoughFor(*s, c.target), c.enough);
    }
}

// The chosen positions become results.txt in the order chosen; exactly the
// others stay, ranked by points, an untaken 0-point result among them.
TEST_F(BunkerTest, TakingTheSetLeavesExactlyTheOthers)
{
    std::vector<int32_t> points = kSmall;
    points.push_back(0);
    Fill(points, {});
    const UploadSet chosen = ChooseUploadSet(points, 200);
    ASSERT_FALSE(chosen.positions.empty());

    TakeUploadSet(*s, 200, nullptr);

    std::vector<std::string> expected;
    for (int32_t p : chosen.positions)
        expected.push_back("b" + std::to_string(p));
    EXPECT_EQ(Designs(s->Txt.Table, s->Txt.Figures.Count), expected);
    EXPECT_EQ(s->Txt.Figures.Points, chosen.sum);
    for (int32_t k = 1; k <= s->Txt.Figures.Count; ++k)
        EXPECT_EQ(s->Txt.Table[k].Points,
                  points[static_cast<size_t>(chosen.positions[static_cast<size_t>(k - 1)] - 1)]);

    ASSERT_EQ(s->Bunker.Figures.Count, 21 - s->Txt.Figures.Count);
    std::set<std::string> left;
    for (int32_t j = 1; j <= 21; ++j)
        left.insert("b" + std::to_string(j));
    for (const std::string& d : expected)
        left.erase(d);
    const std::vector<std::string> bunker = Designs(s->Bunker.Table, s->Bunker.Figures.Count);
    EXPECT_EQ(std::set<std::string>(bunker.begin(), bunker.end()), left);
    EXPECT_TRUE(left.count("b21"));
    int64_t sum = 0;
    double best = 0.0;
    for (int32_t k = 1; k <= s->Bunker.Figures.Count; ++k) {
        if (k > 1) {
            EXPECT_GE(s->Bunker.Table[k - 1].Points, s->Bunker.Table[k].Points);
        }
        sum += s->Bunker.Table[k].Points;
        best = std::max(best, s->Bunker.Table[k].Percent);
    }
    EXPECT_EQ(s->Bunker.Figures.Points, sum);
    EXPECT_DOUBLE_EQ(s->Bunker.Figures.Best, best);
}

} // namespace
} // namespace kalvimo
