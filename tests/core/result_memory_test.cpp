// Lines held in shared blocks and tables in lazily taken memory: what a
// record holds, what is kept alive, and what is given back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "core/errors.h"
#include "result_file_helpers.h"
#include "core/results/reader.h"
#include "core/results/result_table.h"

namespace kalvimo {
namespace {

using testing::TempDir;

TEST(Line, CopiesShareTheBytesAndOutliveTheirSource)
{
    const size_t blocksBefore = blocks::LiveBlocks();
    {
        Line a = std::string("design line");
        Line b = a;
        EXPECT_EQ(b.Block(), a.Block());
        EXPECT_EQ(blocks::LiveBlocks(), blocksBefore + 1);
        a = "other";
        EXPECT_EQ(b, "design line");
        EXPECT_EQ(a, "other");
        Line c = std::move(b);
        EXPECT_TRUE(b.empty());
        EXPECT_EQ(c + "\r\n", "design line\r\n");
        EXPECT_EQ("<" + c + ">", "<design line>");
        EXPECT_EQ(c.substr(7), "line");
        TResult r{"d", std::string("s\0t", 3), 1.0, 2};
        TResult copy = r;
        r.ScoreLine = "";
        EXPECT_EQ(copy.ScoreLine, std::string("s\0t", 3));
    }
    EXPECT_EQ(blocks::LiveBlocks(), blocksBefore);
}

// Lines belong to the thread of the result tables. In a debug build a
// reference counted on another thread ends the program at once, whether it
// copies a line or drops one; a line made uncounted there and counted on the
// tables' thread, as the reader makes them, passes.
TEST(LineDeathTest, AReferenceCountedOnAnotherThreadEndsADebugBuild)
{
#if defined(NDEBUG)
    GTEST_SKIP() << "the check is compiled into debug builds only";
#else
    const Line line = std::string("12.345678 (4.5 Mpts)");
    EXPECT_DEATH(
        {
            std::thread other([&] {
                const Line copy = line;
                std::fprintf(stderr, "copied: %s\n", copy.str().c_str());
            });
            other.join();
        },
        "auf einem anderen Thread gezählt");
    EXPECT_DEATH(
        {
            auto dropped = std::make_unique<Line>(line);
            std::thread other([&] { dropped.reset(); });
            other.join();
        },
        "auf einem anderen Thread gezählt");

    char* bytes = nullptr;
    const uint32_t block = blocks::Create(4, &bytes);
    std::memcpy(bytes, "abcd", 4);
    Line made;
    std::thread maker([&] { made = Line::Uncounted(block, bytes, 4); });
    maker.join();
    blocks::RetainMany(block, 1);
    const Line copy = made;
    EXPECT_EQ(copy, "abcd");
    EXPECT_EQ(blocks::RefsOf(block), 2u);
#endif
}

TEST(ResultTable, AFreshTableHoldsEmptyRecordsWithoutTakingTheirMemory)
{
    auto store = std::make_unique<ResultStore>();
    for (ResultTable* t : {&store->WorkTable, &store->Dat.Table, &store->Txt.Table, &store->Bunker.Table}) {
        EXPECT_EQ(t->Used(), 0);
        for (int32_t k : {1, t->Capacity() / 2, t->Capacity()}) {
            const TResult& r = std::as_const(*t)[k];
            EXPECT_TRUE(r.DesignLine.empty());
            EXPECT_TRUE(r.ScoreLine.empty());
            EXPECT_EQ(r.Percent, 0.0);
            EXPECT_EQ(r.Points, 0);
        }
    }
}

TEST(ResultTable, AnIndexOutsideIsAnInternalErrorInGerman)
{
    ResultTable table(8);
    for (int32_t k : {0, -1, 9}) {
        try {
            (void)table[k];
            ADD_FAILURE() << "no error for " << k;
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Internal);
            EXPECT_EQ(std::string(e.what()),
                      "Interner Fehler: Eintrag " + std::to_string(k) + " liegt außerhalb der Tabelle (1 bis 8)");
        }
    }
    EXPECT_THROW((void)table[9], InternalError);
    EXPECT_THROW(table.Entries(9), InternalError);
    // One family: what catches any standard exception catches it too, once.
    try {
        (void)table[9];
    } catch (const std::exception& e) {
        EXPECT_NE(dynamic_cast<const InternalError*>(&e), nullptr);
    } catch (...) {
        ADD_FAILURE() << "not a std::exception";
    }
}

class TableMemory : public ::testing::Test {
protected:
    static std::string Results(int n, char design)
    {
        std::string bytes;
        for (int k = 0; k < n; ++k)
            bytes += std::string(100, design) + std::to_string(k) + "\r\n7.123456 (0.5 Mpts)\r\n";
        return bytes;
    }
    // The read command's steps for results.txt: read into WorkTable, move the
    // results into Txt.Table, give the scratch back.
    void ReadTxt(const std::string& bytes)
    {
        Figures figures;
        ReadResultFile(dir.Write("results.txt", bytes), store->WorkTable, kTxtCapacity, figures, nullptr);
        MoveFromWorkTable(*store, store->Txt.Table, figures.Count);
        store->WorkTable.ReleaseAll();
        store->Txt.Figures.Count = figures.Count;
    }

    TempDir dir;
    std::unique_ptr<ResultStore> store = std::make_unique<ResultStore>();
};

TEST_F(TableMemory, RepeatedReadsKeepOneFileInMemory)
{
    const size_t blocksBefore = blocks::LiveBlocks();
    const size_t bytesBefore = blocks::LiveBytes();
    const std::string bytes = Results(2000, 'a');
    for (int round = 0; round < 5; ++round) {
        ReadTxt(bytes);
        EXPECT_EQ(blocks::LiveBlocks(), blocksBefore + 1) << "round " << round;
        EXPECT_LE(blocks::LiveBytes(), bytesBefore + bytes.size() + 1) << "round " << round;
        EXPECT_TRUE(std::as_const(store->WorkTable)[1].DesignLine.empty());
    }
    store.reset();
    EXPECT_EQ(blocks::LiveBlocks(), blocksBefore);
}

TEST_F(TableMemory, AShrinkingReadKeepsTheStaleRecordsButNotTheOldFile)
{
    const size_t bytesBefore = blocks::LiveBytes();
    ReadTxt(Results(2000, 'a'));
    const std::string second = Results(1990, 'b');
    ReadTxt(second);
    EXPECT_EQ(store->Txt.Figures.Count, 1990);
    EXPECT_EQ(store->Txt.Table[1990].DesignLine, std::string(100, 'b') + "1989");
    // The ten stale entries keep their records ...
    EXPECT_EQ(store->Txt.Table[1991].DesignLine, std::string(100, 'a') + "1990");
    EXPECT_EQ(store->Txt.Table[2000].ScoreLine, "7.123456 (0.5 Mpts)");
    // ... in a block of their own: the first file is given back.
    EXPECT_LT(blocks::LiveBytes(), bytesBefore + second.size() + 1 + 10 * 200);

    // Stale entries that still share their block with live ones stay there.
    ReadTxt(Results(3, 'c'));
    EXPECT_EQ(store->Txt.Table[4].DesignLine, std::string(100, 'b') + "3");
    EXPECT_EQ(store->Txt.Table[1995].DesignLine, std::string(100, 'a') + "1994");
}

TEST_F(TableMemory, ResultsMovedBetweenTablesShareTheirLines)
{
    ReadTxt(Results(10, 'a'));
    const size_t blocksAfterRead = blocks::LiveBlocks();
    for (int32_t k = 1; k <= 10; ++k) {
        store->Bunker.Table[k] = std::move(store->Txt.Table[k]);
        store->Txt.Table[k] = TResult{};
    }
    store->Txt.Table[1] = store->Bunker.Table[4];
    EXPECT_EQ(blocks::LiveBlocks(), blocksAfterRead);
    EXPECT_EQ(store->Txt.Table[1].DesignLine, std::string(100, 'a') + "3");
    EXPECT_EQ(store->Txt.Table[1].DesignLine.data(), store->Bunker.Table[4].DesignLine.data());
}

} // namespace
} // namespace kalvimo
