// Which files one save writes, deletes or leaves, and when it must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/storage/save_plan.h"

namespace kalvimo {
namespace {

using A = SaveAction;

std::vector<SaveRow> Rows(bool dat, bool txt, bool bunker, int32_t txtCount = 2, bool txtRead = true)
{
    return {
        {"results.dat", dat, {4}, true}, {"results.txt", txt, {txtCount}, txtRead}, {"bunker.rst", bunker, {7}, true}};
}

TEST(PlanSave, WritesTickedTablesDeletesReadAndEmptiedOnesLeavesTheRest)
{
    struct Case {
        const char* name;
        std::vector<SaveRow> rows;
        std::vector<A> actions;
    };
    const Case cases[] = {
        {"all ticked", Rows(true, true, true), {A::Write, A::Write, A::Write}},
        {"results.txt unticked", Rows(true, false, true), {A::Write, A::Leave, A::Write}},
        {"results.txt read and emptied", Rows(false, true, true, 0, true), {A::Leave, A::Delete, A::Write}},
        {"results.txt empty, never read", Rows(false, true, true, 0, false), {A::Leave, A::Leave, A::Write}},
        {"nothing ticked", Rows(false, false, false), {A::Leave, A::Leave, A::Leave}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SavePlan plan = PlanSave(c.rows, TableLinks{});
        EXPECT_EQ(plan.actions, c.actions);
        EXPECT_EQ(plan.refusal, "");
    }
}

TEST(PlanSave, LinkedTablesAreSavedTogetherOrNotAtAll)
{
    TableLinks links;
    links.Link(2, 1);
    links.Link(1, 2);
    ASSERT_EQ(links.Pairs().size(), 1u);
    struct Case {
        const char* name;
        std::vector<SaveRow> rows;
        const char* boxToTick; // empty: allowed
    };
    const Case cases[] = {
        {"both ticked", Rows(true, true, true), ""},
        {"neither ticked", Rows(true, false, false), ""},
        {"bunker.rst unticked", Rows(true, true, false), "bunker.rst"},
        {"results.txt unticked", Rows(false, false, true), "results.txt"},
        {"results.txt emptied, bunker.rst unticked", Rows(false, true, false, 0), "bunker.rst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SavePlan plan = PlanSave(c.rows, links);
        if (*c.boxToTick == '\0') {
            EXPECT_EQ(plan.refusal, "");
            continue;
        }
        EXPECT_NE(plan.refusal.find(std::string("bitte auch \"") + c.boxToTick + "\" ankreuzen"), std::string::npos)
            << plan.refusal;
        EXPECT_NE(plan.refusal.find("Es wurde nichts gesichert"), std::string::npos) << plan.refusal;
    }

    // A save that had only one of them ticked keeps the link; both end it.
    links.SavedTogether(Rows(true, true, false));
    EXPECT_EQ(links.Pairs().size(), 1u);
    links.SavedTogether(Rows(false, true, true));
    EXPECT_TRUE(links.Pairs().empty());
    EXPECT_EQ(PlanSave(Rows(true, true, false), links).refusal, "");
}

// One of a linked pair read again holds its file's state; the other still
// holds the moved results, so its file may not be replaced until it is read
// again too (then the link ends).
TEST(PlanSave, AfterOneOfALinkedPairIsReadAgainTheOtherIsNotWritten)
{
    struct Case {
        const char* name;
        size_t readAgain;
        std::vector<SaveRow> rows;
        const char* refusal; // empty: allowed
    };
    const Case cases[] = {
        {"bunker.rst read again, both ticked", 2, Rows(false, true, true),
         "bunker.rst wurde neu eingelesen, results.txt aber nicht"},
        {"bunker.rst read again, results.txt alone", 2, Rows(false, true, false),
         "bunker.rst wurde neu eingelesen, results.txt aber nicht"},
        {"bunker.rst read again, bunker.rst alone", 2, Rows(true, false, true), ""},
        {"results.txt read again, bunker.rst alone", 1, Rows(false, false, true),
         "results.txt wurde neu eingelesen, bunker.rst aber nicht"},
        {"results.txt read again, results.txt alone", 1, Rows(false, true, false), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableLinks links;
        links.Link(1, 2);
        links.ReadAgain(c.readAgain);
        links.ReadAgain(0); // results.dat is in no pair
        ASSERT_EQ(links.Pairs().size(), 1u);
        const SavePlan plan = PlanSave(c.rows, links);
        if (*c.refusal == '\0') {
            EXPECT_EQ(plan.refusal, "");
            continue;
        }
        EXPECT_EQ(plan.refusal.rfind(c.refusal, 0), 0u) << plan.refusal;
        EXPECT_NE(plan.refusal.find("(\"Daten lesen\")"), std::string::npos) << plan.refusal;
        // Pouring again does not forget the read; reading the other ends the link.
        links.Link(2, 1);
        EXPECT_NE(PlanSave(c.rows, links).refusal, "");
        links.ReadAgain(3 - c.readAgain);
        EXPECT_TRUE(links.Pairs().empty());
        EXPECT_EQ(PlanSave(c.rows, links).refusal, "");
    }
}

} // namespace
} // namespace kalvimo
