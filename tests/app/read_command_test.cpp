// "Daten lesen": which rows are read, the figures they show, which commands
// they enable, re-reading, and a read that ends on an error.
#include <filesystem>

#include "tools/fixtures.h"
#include "toolkit/colors.h"
#include "window_test_support.h"

namespace {

using Kind = tk::RecordingDialogs::Kind;
using wt::Result;
using wt::Score;

// Three small files with figures that exercise the display rule.
const std::vector<Result> kDat = {
    {"dat one", Score(12.345678, 45)}, {"dat two", Score(7.5, 5)}, {"dat three", Score(9.0, 10)}};
// best 12,345678; points 4,5 + 0,5 + 1,0 = 6
const std::vector<Result> kTxt = {{"txt one", Score(0.0, 5)}, {"txt two", Score(0.0, 0)}};
// best 0; points 0,5
const std::vector<Result> kBunker = {{"bunker one", Score(7.5, 1234)},
                                     {"bunker two", Score(7.5, 10000)},
                                     {"bunker three", Score(3.25, 1)},
                                     {"bunker four", Score(5.0, 0)}};
// best 7,5; points 123,4 + 1000 + 0,1 = 1123,5

struct RowView {
    const char* file;
    tk::CheckBox* box;
    tk::Label *count, *best, *points, *percentMark, *pointsMark;
};

class ReadCommandTest : public WindowTest {
protected:
    std::array<RowView, 3> Rows()
    {
        return {RowView{"results.dat", ControlsOf(Form1).CheckBox1, ControlsOf(Form1).Label9, ControlsOf(Form1).Label10,
                        ControlsOf(Form1).Label11, ControlsOf(Form1).Label2, ControlsOf(Form1).Label3},
                RowView{"results.txt", ControlsOf(Form1).CheckBox2, ControlsOf(Form1).Label13,
                        ControlsOf(Form1).Label14, ControlsOf(Form1).Label15, ControlsOf(Form1).Label4,
                        ControlsOf(Form1).Label24},
                RowView{"bunker.rst", ControlsOf(Form1).CheckBox3, ControlsOf(Form1).Label17, ControlsOf(Form1).Label18,
                        ControlsOf(Form1).Label19, ControlsOf(Form1).Label25, ControlsOf(Form1).Label26}};
    }
};

struct RowsCase {
    const char* name;
    std::array<bool, 3> ticked;
    std::array<bool, 3> exists;
    const char* startEnabled; // command buttons enabled before the read
    std::array<bool, 3> read;
    const char* endEnabled;
};

TEST_F(ReadCommandTest, ReadsTickedRowsWhoseFileExistsAndEnablesByRow)
{
    const RowsCase cases[] = {
        {"default boxes, all files",
         {false, true, true},
         {true, true, true},
         "Button1",
         {false, true, true},
         "Button1 Button4 Button5 Button8 Button9 Btn_genResults"},
        {"all ticked, all files",
         {true, true, true},
         {true, true, true},
         "Button1",
         {true, true, true},
         "Button1 Button4 Button5 Button7 Button8 Button9 Btn_genResults"},
        {"only bunker.rst",
         {false, false, true},
         {true, true, true},
         "Button1",
         {false, false, true},
         "Button1 Button4 Button5 Button8 Button9 Btn_genResults"},
        {"only bunker.rst keeps Top1k enabled",
         {true, true, true},
         {false, false, true},
         "Button1 Button7",
         {false, false, true},
         "Button1 Button4 Button5 Button7 Button8 Button9 Btn_genResults"},
        {"only results.dat",
         {true, true, true},
         {true, false, false},
         "Button1",
         {true, false, false},
         "Button1 Button4 Button5 Button7 Button8"},
        {"only results.dat keeps Rechner and results.txt",
         {true, false, false},
         {true, true, true},
         "Button1 Button9 Btn_genResults",
         {true, false, false},
         "Button1 Button4 Button5 Button7 Button8 Button9 Btn_genResults"},
        {"only results.txt",
         {true, true, false},
         {false, true, true},
         "Button1",
         {false, true, false},
         "Button1 Button4 Button5 Button8 Button9 Btn_genResults"},
        {"Löschen keeps its state",
         {true, false, false},
         {true, false, false},
         "Button1 Button2",
         {true, false, false},
         "Button1 Button2 Button4 Button5 Button7 Button8"},
        {"no file exists",
         {true, true, true},
         {false, false, false},
         "Button1 Button2 Button9",
         {false, false, false},
         "Button1 Button2 Button9"},
        {"no box ticked",
         {false, false, false},
         {true, true, true},
         "Button1 Btn_genResults",
         {false, false, false},
         "Button1 Btn_genResults"},
    };
    const std::vector<Result>* contents[] = {&kDat, &kTxt, &kBunker};
    // What each row shows once read, and the counts behind it.
    const char* const shown[3][3] = {{"3", "12,345678", "6"}, {"2", "0", "0,5"}, {"4", "7,5", "1123,5"}};

    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        const auto rows = Rows();
        for (size_t r = 0; r < 3; ++r) {
            const std::string path = Path(rows[r].file);
            std::filesystem::remove(path);
            if (c.exists[r])
                wt::WriteResults(path, *contents[r]);
            rows[r].box->SetChecked(c.ticked[r]);
            // Signs that a read clears, so that a skipped row shows it kept them.
            rows[r].pointsMark->show();
            rows[r].box->SetCaptionColor(tk::kRed);
        }
        wt::SetEnabledCommands(*Form1, c.startEnabled);
        Read();

        // Ticked files of which none is found are named in a message (see
        // FoldersTest.AReadThatFindsNoneOfTheTickedFilesSaysSo).
        const bool anyTicked = c.ticked[0] || c.ticked[1] || c.ticked[2];
        const bool anyRead = c.read[0] || c.read[1] || c.read[2];
        EXPECT_EQ(boxes.entries.size(), anyTicked && !anyRead ? 1u : 0u) << wt::Describe(boxes);
        EXPECT_EQ(wt::EnabledCommands(*Form1), c.endEnabled);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label16), "");
        const int32_t counts[] = {Store().Dat.Figures.Count, Store().Txt.Figures.Count, Store().Bunker.Figures.Count};
        for (size_t r = 0; r < 3; ++r) {
            SCOPED_TRACE(rows[r].file);
            EXPECT_EQ(Form1->Run().ReadThisRun[r], c.read[r]);
            EXPECT_EQ(counts[r], c.read[r] ? static_cast<int32_t>(contents[r]->size()) : 0);
            EXPECT_EQ(wt::Text(rows[r].count), c.read[r] ? shown[r][0] : "0");
            EXPECT_EQ(wt::Text(rows[r].best), c.read[r] ? shown[r][1] : "0");
            EXPECT_EQ(wt::Text(rows[r].points), c.read[r] ? shown[r][2] : "0");
            EXPECT_TRUE(rows[r].percentMark->isHidden());
            EXPECT_EQ(rows[r].pointsMark->isHidden(), c.read[r]);
            EXPECT_EQ(rows[r].box->CaptionIsWindowText(), c.read[r]);
        }
    }
}

TEST_F(ReadCommandTest, TablesHoldTheFilesResultsInFileOrderWithTheirFigures)
{
    ControlsOf(Form1).CheckBox1->SetChecked(true);
    WriteResults("results.dat", kDat);
    WriteResults("results.txt", kTxt);
    // Lone LF line ends and no line end after the last line read alike.
    std::string bunker = wt::Bytes(kBunker, "\n");
    bunker.pop_back();
    wt::WriteBytes(Path("bunker.rst"), bunker);
    Read();

    const kalvimo::ResultStore& s = Store();
    EXPECT_EQ(wt::TableBytes(s.Dat.Table, s.Dat.Figures.Count), wt::Bytes(kDat));
    EXPECT_EQ(wt::TableBytes(s.Txt.Table, s.Txt.Figures.Count), wt::Bytes(kTxt));
    EXPECT_EQ(wt::TableBytes(s.Bunker.Table, s.Bunker.Figures.Count), wt::Bytes(kBunker));
    EXPECT_DOUBLE_EQ(s.Dat.Figures.Best, 12.345678);
    EXPECT_EQ(s.Dat.Figures.Points, 60);
    EXPECT_EQ(s.Txt.Figures.Best, 0.0);
    EXPECT_EQ(s.Txt.Figures.Points, 5);
    EXPECT_DOUBLE_EQ(s.Bunker.Figures.Best, 7.5);
    EXPECT_EQ(s.Bunker.Figures.Points, 11235);
    EXPECT_EQ(wt::PointsOf(s.Bunker.Table, 4), (std::vector<int32_t>{1234, 10000, 1, 0}));
    EXPECT_EQ(ControlsOf(Form1).Label23->FontColor(), tk::kGreen);
}

TEST_F(ReadCommandTest, FilesAreLookedForBehindTheSourceFolderPrefix)
{
    std::filesystem::create_directory(Path("in"));
    wt::WriteResults(Path("in/results.txt"), kTxt);
    WriteResults("results.txt", kDat); // in the working folder: not the source
    WriteResults("bunker.rst", kBunker);
    Form1->Run().Settings.SourceDir = "in/";
    Read();

    EXPECT_EQ(Store().Txt.Figures.Count, 2);
    EXPECT_EQ(wt::Designs(Store().Txt.Table, 2), (std::vector<std::string>{"txt one", "txt two"}));
    EXPECT_EQ(Store().Bunker.Figures.Count, 0);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label17), "0");
    EXPECT_FALSE(Form1->Run().ReadThisRun[2]);
}

TEST_F(ReadCommandTest, ReadingThreeResultsOverFiveShowsTheThreeOnly)
{
    const std::vector<Result> five = {{"a", Score(10.0, 10)},
                                      {"b", Score(11.0, 20)},
                                      {"c", Score(12.0, 30)},
                                      {"d", Score(13.0, 40)},
                                      {"e", Score(14.0, 50)}};
    WriteResults("results.txt", five);
    Read();
    ASSERT_EQ(wt::Text(ControlsOf(Form1).Label13), "5");
    ASSERT_EQ(wt::Text(ControlsOf(Form1).Label14), "14");
    ASSERT_EQ(wt::Text(ControlsOf(Form1).Label15), "15");

    const std::vector<Result> three = {{"x", Score(9.5, 1)}, {"y", Score(8.25, 2)}, {"z", Score(9.125, 3)}};
    WriteResults("results.txt", three);
    Read();
    const kalvimo::ResultStore& s = Store();
    EXPECT_EQ(s.Txt.Figures.Count, 3);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label13), "3");
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label14), "9,5");
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label15), "0,6");
    EXPECT_EQ(wt::TableBytes(s.Txt.Table, s.Txt.Figures.Count), wt::Bytes(three));
    // Entries above the count are stale; they are not results any more.
    EXPECT_EQ(s.Txt.Table[4].DesignLine, "d");
    EXPECT_EQ(s.Txt.Table[5].DesignLine, "e");
}

TEST_F(ReadCommandTest, CountIsHalfTheLinesRoundedDown)
{
    struct Case {
        const char* bytes;
        int32_t count;
        const char* points;
    };
    const Case cases[] = {
        {"", 0, "0"},
        {"only a design line\r\n", 0, "0"},
        {"d1\r\n12.000000 (1.5 Mpts)\r\nd2\r\n11.000000 (2.0 Mpts)\r\nd3 without score\r\n", 2, "3,5"},
        {"d1\n12.000000 (1.5 Mpts)\nd2\n11.000000 (2.0 Mpts)\nd3\n10.000000 (0.1 Mpts)\nd4", 3, "3,6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Restart();
        wt::WriteBytes(Path("results.txt"), c.bytes);
        Read();
        // Every file here but the empty one has an odd line count, which
        // the read notes once.
        if (*c.bytes != '\0') {
            ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
            EXPECT_EQ(boxes.entries[0].kind, Kind::Message);
            EXPECT_EQ(wt::Text(boxes.entries[0].text).find("results.txt hat eine ungerade Zahl von Zeilen"), 0u);
        } else {
            EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        }
        EXPECT_EQ(Store().Txt.Figures.Count, c.count);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label13), std::to_string(c.count));
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label15), c.points);
        // Even an empty file counts as read.
        EXPECT_EQ(wt::EnabledCommands(*Form1), "Button1 Button4 Button5 Button8 Button9 Btn_genResults");
    }
}

// A file that ends with a design line without its score line may be one the
// client is still writing: it is not replaced, so that the line is not lost,
// until it has been read again with every result whole.
TEST_F(ReadCommandTest, AFileEndingWithHalfAResultIsNotReplacedUntilReadAgain)
{
    const std::string half = "d1\r\n12.000000 (1.5 Mpts)\r\nd2\r\n13.000000 (2.0 Mpts)\r\nd3\r\n";
    wt::WriteBytes(Path("results.txt"), half);
    Read();
    Press(ControlsOf(Form1).Button4);
    boxes.Clear();
    Press(ControlsOf(Form1).Button8);
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, Kind::ErrorReport);
    EXPECT_NE(wt::Text(boxes.entries[0].text)
                  .find("endet mit einem halben Result: Zeile 5 ist eine Designzeile ohne "
                        "Punktezeile"),
              std::string::npos)
        << wt::Describe(boxes);
    EXPECT_EQ(wt::ReadBytes(Path("results.txt")), half);
    EXPECT_FALSE(ControlsOf(Form1).CheckBox2->CaptionIsWindowText());

    // The client finishes the result; read again, the file is saved.
    wt::WriteBytes(Path("results.txt"), half + "11.000000 (0.5 Mpts)\r\n");
    boxes.QueueAnswer(true); // drop the ranked table
    Read();
    Press(ControlsOf(Form1).Button4);
    boxes.Clear();
    Press(ControlsOf(Form1).Button8);
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(wt::ReadBytes(Path("results.txt")),
              "d2\r\n13.000000 (2.0 Mpts)\r\nd1\r\n12.000000 (1.5 Mpts)\r\nd3\r\n11.000000 (0.5 Mpts)\r\n");
}

TEST_F(ReadCommandTest, ReadingResultsDatAgainResetsTheDuplicatesButKeepsLoeschen)
{
    ControlsOf(Form1).CheckBox1->SetChecked(true);
    WriteResults("results.dat", {{"first", Score(12.0, 30)}, {"second", Score(12.0, 30)}, {"third", Score(11.0, 20)}});
    Read();
    Press(ControlsOf(Form1).Button5);
    ASSERT_EQ(wt::Text(ControlsOf(Form1).Label12), "1");
    ASSERT_EQ(Store().DupCount, 1);
    ASSERT_TRUE(ControlsOf(Form1).Button2->isEnabled());

    Read();
    EXPECT_EQ(Store().DupCount, 0);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label12), "0");
    EXPECT_TRUE(ControlsOf(Form1).Button2->isEnabled());
    EXPECT_TRUE(ControlsOf(Form1).Label3->isHidden());
    EXPECT_TRUE(ControlsOf(Form1).CheckBox1->CaptionIsWindowText());
    // The table is in file order again; "Löschen" refuses.
    EXPECT_EQ(wt::Designs(Store().Dat.Table, 3), (std::vector<std::string>{"first", "second", "third"}));
    boxes.Clear();
    Press(ControlsOf(Form1).Button2);
    ASSERT_EQ(boxes.entries.size(), 1u);
    EXPECT_EQ(boxes.entries[0].kind, Kind::Message);
    EXPECT_EQ(Store().Dat.Figures.Count, 3);
    EXPECT_FALSE(wt::Exists(Path("results.dup")));
}

// A read that fails in results.txt: results.dat before it is read, bunker.rst
// after it is not; the failing row has count 0 and keeps its earlier labels;
// the buttons go back to their states at the start and the status is cleared.
TEST_F(ReadCommandTest, FailingScoreLineEndsTheReadAtThatRow)
{
    struct Case {
        const char* name;
        std::string badScore;
        std::vector<std::string> messageParts;
    };
    const Case cases[] = {
        {"score line outside the format", "garbage", {"results.txt", "Result 2"}},
        {"percentage that is no number", "ab.cdefgh (1.0 Mpts)", {"'ab,cdefgh' ist kein gültiger Gleitkommawert."}},
        {"points with two decimals", "13.000000 (1.25 Mpts)", {"'1.,5' ist kein gültiger Gleitkommawert."}},
        {"percentage of 100 or more", "100.000000 (1.0 Mpts)", {"'10,.00000' ist kein gültiger Gleitkommawert."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ControlsOf(Form1).CheckBox1->SetChecked(true);
        WriteResults("results.dat", kDat);
        WriteResults("results.txt", kTxt);
        WriteResults("bunker.rst", kBunker);
        Read();
        ASSERT_EQ(Store().Txt.Figures.Count, 2);

        // New contents: results.dat shrinks, results.txt fails at result 2.
        WriteResults("results.dat", {{"new dat", Score(8.0, 7)}});
        WriteResults("results.txt", {{"fine", Score(11.0, 33)}, {"broken", c.badScore}, {"never", Score(1.0, 1)}});
        WriteResults("bunker.rst", {{"new bunker", Score(1.0, 1)}});
        ControlsOf(Form1).Label24->show(); // a mark the failing row hides
        const std::string startStates = "Button1 Button4 Button5 Button8";
        wt::SetEnabledCommands(*Form1, startStates);
        boxes.Clear();
        Read();

        ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
        EXPECT_EQ(boxes.entries[0].kind, Kind::ErrorReport);
        for (const std::string& part : c.messageParts)
            EXPECT_NE(wt::Text(boxes.entries[0].text).find(part), std::string::npos) << wt::Describe(boxes);

        const kalvimo::ResultStore& s = Store();
        // results.dat came first and was read.
        EXPECT_EQ(s.Dat.Figures.Count, 1);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label9), "1");
        EXPECT_TRUE(Form1->Run().ReadThisRun[0]);
        // results.txt: count 0, earlier labels and entries kept, marks hidden.
        EXPECT_EQ(s.Txt.Figures.Count, 0);
        EXPECT_FALSE(Form1->Run().ReadThisRun[1]);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label13), "2");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label14), "0");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label15), "0,5");
        EXPECT_EQ(s.Txt.Table[1].DesignLine, "txt one");
        EXPECT_TRUE(ControlsOf(Form1).Label24->isHidden());
        // bunker.rst was not read.
        EXPECT_EQ(s.Bunker.Figures.Count, 4);
        EXPECT_EQ(s.Bunker.Table[1].DesignLine, "bunker one");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label17), "4");
        // Reading results.dat enabled Top1k on the way; the failure undoes it.
        EXPECT_EQ(wt::EnabledCommands(*Form1), startStates);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label16), "");
    }
}

TEST_F(ReadCommandTest, FileWithMoreResultsThanItsTableHoldsIsRefused)
{
    // bunker.rst holds exactly its 100000 results.
    fixtures::Options full;
    full.count = 100000;
    full.designLength = 1;
    ASSERT_TRUE(fixtures::WriteResultFile(Path("bunker.rst"), full));
    ControlsOf(Form1).CheckBox2->SetChecked(false);
    Read();
    ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(Store().Bunker.Figures.Count, 100000);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label17), "100000");

    // results.txt with one result too many: nothing of it is stored.
    WriteResults("results.txt", kTxt);
    ControlsOf(Form1).CheckBox2->SetChecked(true);
    ControlsOf(Form1).CheckBox3->SetChecked(false);
    Read();
    ASSERT_EQ(Store().Txt.Figures.Count, 2);

    fixtures::Options over = full;
    over.count = 100001;
    over.seed = 2;
    ASSERT_TRUE(fixtures::WriteResultFile(Path("results.txt"), over));
    const std::string before = wt::EnabledCommands(*Form1);
    boxes.Clear();
    Read();
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, Kind::ErrorReport);
    EXPECT_NE(wt::Text(boxes.entries[0].text).find("results.txt"), std::string::npos) << wt::Describe(boxes);
    EXPECT_NE(wt::Text(boxes.entries[0].text).find("100001"), std::string::npos) << wt::Describe(boxes);
    EXPECT_EQ(Store().Txt.Figures.Count, 0);
    EXPECT_EQ(Store().Txt.Figures.Points, 0);
    EXPECT_EQ(Store().Txt.Table[1].DesignLine, "txt one");
    EXPECT_EQ(Store().Txt.Table[3].DesignLine, "");
    EXPECT_EQ(Store().Bunker.Figures.Count, 100000);
    EXPECT_EQ(wt::EnabledCommands(*Form1), before);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");
}

} // namespace
