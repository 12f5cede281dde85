// The status line after a write: it says what was written until the next
// command starts.
#include "toolkit/colors.h"
#include "window_test_support.h"

namespace {

using wt::Result;
using wt::Score;

class StatusLineTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ControlsOf(Form1).CheckBox1->SetChecked(true);
        // d3 repeats d1's score line: one duplicate.
        WriteResults("results.dat", {{"d1", Score(12.0, 50)}, {"d2", Score(11.0, 30)}, {"d3", Score(12.0, 50)}});
        WriteResults("results.txt", {{"t1", Score(1.0, 10)}, {"t2", Score(2.0, 20)}});
        Read();
        ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }
    std::string Status() const { return wt::Text(ControlsOf(Form1).Label23); }
    std::string StatusTip() const { return wt::Text(ControlsOf(Form1).Label23->toolTip()); }
};

TEST_F(StatusLineTest, SaveNamesEachFileWrittenOrDeleted)
{
    ControlsOf(Form1).CheckBox3->SetChecked(false);
    ControlsOf(Form1).CheckBox2->SetChecked(false);
    Press(ControlsOf(Form1).Button8);
    EXPECT_EQ(Status(), "results.dat: 3 Results gesichert");
    EXPECT_EQ(StatusTip(), "");

    // results.txt poured into the bunker and not taken out again (too little
    // for the target): saving deletes its file and writes the bunker.
    ControlsOf(Form1).CheckBox2->SetChecked(true);
    ControlsOf(Form1).CheckBox3->SetChecked(true);
    Press(ControlsOf(Form1).Btn_genResults);
    ASSERT_EQ(Store().Txt.Figures.Count, 0) << wt::Describe(boxes);
    Press(ControlsOf(Form1).Button8);
    EXPECT_EQ(Status(), "3 Dateien gesichert") << wt::Describe(boxes);
    EXPECT_EQ(StatusTip(), "results.dat: 3 Results gesichert\nresults.txt gelöscht\nbunker.rst: 2 Results gesichert");
    EXPECT_FALSE(wt::Exists(Path("results.txt")));
}

TEST_F(StatusLineTest, RemovalNamesResultsDupAndTheNextCommandClearsTheLine)
{
    Press(ControlsOf(Form1).Button5);
    ASSERT_EQ(Store().DupCount, 1);
    Press(ControlsOf(Form1).Button2);
    EXPECT_EQ(Status(), "results.dup: +1, jetzt 1");
    EXPECT_EQ(ControlsOf(Form1).Label23->FontColor(), tk::kGreen);

    // A ranking writes nothing and sets no status of its own.
    Press(ControlsOf(Form1).Button4);
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(StatusTip(), "");
}

} // namespace
