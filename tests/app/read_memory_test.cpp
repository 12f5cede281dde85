// What "Daten lesen" keeps in memory: the tables hold one copy of each file's
// lines, WorkTable is given back after the command, and reading again does
// not pile up earlier files.
#include "core/results/line.h"
#include "window_test_support.h"

namespace {

using wt::Result;
using wt::Score;

class ReadMemoryTest : public WindowTest {};

TEST_F(ReadMemoryTest, ReadingAgainKeepsOneCopyOfEachFileAndGivesTheScratchBack)
{
    std::vector<Result> dat, txt;
    for (int k = 0; k < 300; ++k)
        dat.push_back({"dat " + std::to_string(k), Score(1.0 + k % 7, k % 50)});
    for (int k = 0; k < 40; ++k)
        txt.push_back({"txt " + std::to_string(k), Score(2.0, k % 5)});
    WriteResults("results.dat", dat);
    WriteResults("results.txt", txt);
    ControlsOf(Form1).CheckBox1->SetChecked(true);
    ControlsOf(Form1).CheckBox3->SetChecked(false);

    Read();
    ASSERT_EQ(Store().Dat.Figures.Count, 300);
    const size_t blocksAfterFirst = kalvimo::blocks::LiveBlocks();
    const size_t bytesAfterFirst = kalvimo::blocks::LiveBytes();
    for (int round = 0; round < 4; ++round) {
        Read();
        EXPECT_EQ(kalvimo::blocks::LiveBlocks(), blocksAfterFirst) << "round " << round;
        EXPECT_EQ(kalvimo::blocks::LiveBytes(), bytesAfterFirst) << "round " << round;
    }
    EXPECT_EQ(Store().WorkTable.Used(), 0);
    EXPECT_EQ(Store().Dat.Table[300].DesignLine, "dat 299");
    EXPECT_EQ(Store().Txt.Table[40].DesignLine, "txt 39");
    // The lines of a table lie in the bytes of its file, not in copies.
    EXPECT_EQ(Store().Dat.Table[1].DesignLine.Block(), Store().Dat.Table[300].ScoreLine.Block());
    EXPECT_NE(Store().Dat.Table[1].DesignLine.Block(), Store().Txt.Table[1].DesignLine.Block());
}

} // namespace
