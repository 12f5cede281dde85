// "Daten sichern" and "Top1k sichern": the files written byte for byte, the
// rows left alone, deletion of an emptied table's file, the consistency
// refusal, the 1000-result file and failed writes.
#include <filesystem>
#include <functional>
#include <optional>

#include "toolkit/colors.h"
#include "window_test_support.h"

namespace {

using Kind = tk::RecordingDialogs::Kind;
using wt::Result;
using wt::Score;

const std::vector<Result> kDat = {
    {"dat a", Score(11.5, 40)}, {"dat b", Score(14.25, 10)}, {"dat c", Score(9.75, 80)}, {"dat d", Score(13.0, 20)}};
const std::vector<Result> kTxt = {{"txt a", Score(12.0, 5)}, {"txt b", Score(13.5, 7)}};
const std::vector<Result> kBunker = {
    {"bunker a", Score(7.5, 3)}, {"bunker b", Score(8.5, 9)}, {"bunker c", Score(6.5, 1)}};
const char* const kFiles[] = {"results.dat", "results.txt", "bunker.rst"};

const char* const kMismatch = "Hier stimmt was nicht, bitte Daten neu einlesen!";
const char* const kTooFewForTop1k =
    "Die results.dat enthält weniger als 1000 Results.\r\nWie soll ich damit eine Top1k-Datei erstellen???";

// n results with distinct percentages, rising through the file; every 50th
// repeats the score line of the one before (a duplicate).
struct Numbered {
    Result result;
    double percent;
};

std::vector<Numbered> ManyResults(int n)
{
    std::vector<Numbered> out;
    for (int k = 0; k < n; ++k) {
        const std::string design = "design " + std::to_string(k);
        if (k % 50 == 49)
            out.push_back({{design, out.back().result.score}, out.back().percent});
        else
            out.push_back({{design, Score(5.0 + k * 0.001, k % 90 + 1)}, 5.0 + k * 0.001});
    }
    return out;
}

std::vector<Result> ResultsOf(const std::vector<Numbered>& numbered)
{
    std::vector<Result> out;
    for (const Numbered& n : numbered)
        out.push_back(n.result);
    return out;
}

class SaveTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        std::filesystem::create_directory(Path("in"));
        std::filesystem::create_directory(Path("out"));
        Form1->Run().Settings.SourceDir = "in/";
        Form1->Run().Settings.DestDir = "out/";
    }

    std::string In(const std::string& name) { return Path("in/" + name); }
    std::string Out(const std::string& name) { return Path("out/" + name); }

    // Reads the three files from the source folder, results.dat included.
    // They are written with LF line ends; the save writes CR LF.
    void ReadThree()
    {
        wt::WriteBytes(In("results.dat"), wt::Bytes(kDat, "\n"));
        wt::WriteBytes(In("results.txt"), wt::Bytes(kTxt, "\n"));
        wt::WriteBytes(In("bunker.rst"), wt::Bytes(kBunker, "\n"));
        for (tk::CheckBox* b : Boxes())
            b->SetChecked(true);
        Read();
        ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }

    std::array<tk::CheckBox*, 3> Boxes()
    {
        return {ControlsOf(Form1).CheckBox1, ControlsOf(Form1).CheckBox2, ControlsOf(Form1).CheckBox3};
    }
};

TEST_F(SaveTest, WritesTickedTablesToTheDestinationAndLeavesUntickedRowsAlone)
{
    struct Case {
        const char* name;
        std::array<bool, 3> ticked;
        const char* status; // what the status line says afterwards
    };
    const Case cases[] = {
        {"all ticked", {true, true, true}, "3 Dateien gesichert"},
        {"results.txt unticked", {true, false, true}, "2 Dateien gesichert"},
        {"only bunker.rst", {false, false, true}, "bunker.rst: 3 Results gesichert"},
        {"nothing ticked", {false, false, false}, ""},
    };
    const std::vector<Result>* contents[] = {&kDat, &kTxt, &kBunker};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Form1->Run().Settings.SourceDir = "in/";
        Form1->Run().Settings.DestDir = "out/";
        for (const char* f : kFiles)
            wt::WriteBytes(Out(f), std::string("old ") + f + "\r\n");
        ReadThree();
        Press(ControlsOf(Form1).Button4); // every caption turns red
        for (size_t r = 0; r < 3; ++r)
            Boxes()[r]->SetChecked(c.ticked[r]);
        const std::string before = wt::EnabledCommands(*Form1);
        Press(ControlsOf(Form1).Button8);

        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        const kalvimo::ResultStore& s = Store();
        const kalvimo::ResultTable* tables[] = {&s.Dat.Table, &s.Txt.Table, &s.Bunker.Table};
        const int32_t counts[] = {s.Dat.Figures.Count, s.Txt.Figures.Count, s.Bunker.Figures.Count};
        for (size_t r = 0; r < 3; ++r) {
            SCOPED_TRACE(kFiles[r]);
            if (c.ticked[r]) {
                // In the table's order, which the ranking set; CR LF line ends.
                EXPECT_EQ(wt::ReadBytes(Out(kFiles[r])), wt::TableBytes(*tables[r], counts[r]));
                EXPECT_EQ(counts[r], static_cast<int32_t>(contents[r]->size()));
                EXPECT_TRUE(Boxes()[r]->CaptionIsWindowText());
            } else {
                EXPECT_EQ(wt::ReadBytes(Out(kFiles[r])), std::string("old ") + kFiles[r] + "\r\n");
                EXPECT_FALSE(Boxes()[r]->CaptionIsWindowText());
                EXPECT_EQ(Boxes()[r]->CaptionColor(), tk::kRed);
            }
        }
        // Saving ranks nothing and changes no mark.
        EXPECT_FALSE(ControlsOf(Form1).Label2->isHidden());
        EXPECT_FALSE(ControlsOf(Form1).Label4->isHidden());
        EXPECT_FALSE(ControlsOf(Form1).Label25->isHidden());
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), c.status);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label16), "");
        EXPECT_EQ(ControlsOf(Form1).Label23->FontColor(), *c.status ? tk::kGreen : tk::kRed);
        EXPECT_EQ(wt::EnabledCommands(*Form1), before);
        // The source folder is not written.
        EXPECT_EQ(wt::ReadBytes(In("results.dat")), wt::Bytes(kDat, "\n"));
    }
}

TEST_F(SaveTest, TableRankedByPointsIsSavedInPointsOrder)
{
    ReadThree();
    Press(ControlsOf(Form1).Button5);
    Press(ControlsOf(Form1).Button8);
    EXPECT_EQ(wt::ReadBytes(Out("results.dat")), wt::Bytes({{"dat c", Score(9.75, 80)},
                                                            {"dat a", Score(11.5, 40)},
                                                            {"dat d", Score(13.0, 20)},
                                                            {"dat b", Score(14.25, 10)}}));
    EXPECT_EQ(wt::ReadBytes(Out("results.txt")), wt::Bytes({{"txt b", Score(13.5, 7)}, {"txt a", Score(12.0, 5)}}));
    EXPECT_FALSE(ControlsOf(Form1).Label3->isHidden());
    EXPECT_TRUE(ControlsOf(Form1).Label2->isHidden());
}

// A ticked row with no results deletes its destination file only when its
// table was read in this run and has become empty.
TEST_F(SaveTest, EmptyTableDeletesItsFileOnlyWhenReadAndEmptied)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool deleted;
    };
    const Case cases[] = {
        {"results.txt read, then poured into the bunker",
         [this] {
             ReadThree();
             Press(ControlsOf(Form1).Btn_genResults); // too little in the bunker: it stops after pouring
             ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
             boxes.Clear();
         },
         true},
        {"results.txt missing in the source folder",
         [this] {
             wt::WriteResults(In("results.dat"), kDat);
             ControlsOf(Form1).CheckBox1->SetChecked(true);
             Read();
         },
         false},
        {"results.txt ticked only after the read",
         [this] {
             wt::WriteResults(In("results.txt"), kTxt);
             wt::WriteResults(In("results.dat"), kDat);
             ControlsOf(Form1).CheckBox1->SetChecked(true);
             ControlsOf(Form1).CheckBox2->SetChecked(false);
             Read();
             ControlsOf(Form1).CheckBox2->SetChecked(true);
         },
         false},
        {"results.txt whose read failed",
         [this] {
             wt::WriteResults(In("results.dat"), kDat);
             ControlsOf(Form1).CheckBox1->SetChecked(true);
             ControlsOf(Form1).CheckBox2->SetChecked(false);
             Read();
             wt::WriteBytes(In("results.txt"), "a\r\nnot a score line\r\n");
             ControlsOf(Form1).CheckBox2->SetChecked(true);
             Read();
             ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
             boxes.Clear();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Form1->Run().Settings.SourceDir = "in/";
        Form1->Run().Settings.DestDir = "out/";
        for (const char* f : kFiles)
            std::filesystem::remove(In(f));
        wt::WriteBytes(Out("results.txt"), "kept\r\n");
        c.prepare();
        ASSERT_EQ(Store().Txt.Figures.Count, 0);
        Press(ControlsOf(Form1).Button8);
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        EXPECT_EQ(wt::Exists(Out("results.txt")), !c.deleted);
        if (!c.deleted) {
            EXPECT_EQ(wt::ReadBytes(Out("results.txt")), "kept\r\n");
        }
        EXPECT_TRUE(ControlsOf(Form1).CheckBox2->CaptionIsWindowText());
    }
}

TEST_F(SaveTest, ReadAndEmptiedTableWithoutADestinationFileCreatesNone)
{
    ReadThree();
    Press(ControlsOf(Form1).Btn_genResults);
    ASSERT_EQ(Store().Txt.Figures.Count, 0);
    const std::string listing = wt::Listing(Path("out"));
    Press(ControlsOf(Form1).Button8);
    EXPECT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes); // "Zu wenig Daten im Bunker" only
    EXPECT_FALSE(wt::Exists(Out("results.txt")));
    EXPECT_TRUE(wt::Exists(Out("bunker.rst")));
    EXPECT_TRUE(wt::Exists(Out("results.dat")));
}

// The grid no longer shows the table's count: nothing is written and only
// "Daten lesen" is enabled afterwards.
TEST_F(SaveTest, CountThatDiffersFromTheGridRefusesTheSave)
{
    struct Case {
        const char* name;
        std::function<void()> disagree;
    };
    const Case cases[] = {
        {"results.txt failed to read again",
         [this] {
             wt::WriteBytes(In("results.txt"), "a\r\n12.000000 (1.0 Mpts)\r\nb\r\nbroken\r\n");
             Read();
             ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
             ASSERT_EQ(Store().Txt.Figures.Count, 0);
             ASSERT_EQ(wt::Text(ControlsOf(Form1).Label13), "2");
         }},
        {"results.dat label changed", [this] { ControlsOf(Form1).Label9->SetCaption(QStringLiteral("04")); }},
        {"bunker.rst count changed", [this] { Store().Bunker.Figures.Count = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Form1->Run().Settings.SourceDir = "in/";
        Form1->Run().Settings.DestDir = "out/";
        for (const char* f : kFiles)
            wt::WriteBytes(Out(f), "old\r\n");
        ReadThree();
        c.disagree();
        ASSERT_TRUE(ControlsOf(Form1).Button8->isEnabled());
        boxes.Clear();
        Press(ControlsOf(Form1).Button8);

        ASSERT_TRUE(wt::OneErrorBox(boxes));
        EXPECT_EQ(wt::Text(boxes.entries[0].text), kMismatch);
        EXPECT_EQ(boxes.entries[0].owner, Form1);
        EXPECT_EQ(wt::EnabledCommands(*Form1), "Button1");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");
        for (const char* f : kFiles)
            EXPECT_EQ(wt::ReadBytes(Out(f)), "old\r\n") << f;
        // A read makes the grid and the tables agree again.
        wt::WriteBytes(In("results.txt"), wt::Bytes(kTxt));
        Read();
        EXPECT_EQ(wt::EnabledCommands(*Form1), "Button1 Button4 Button5 Button7 Button8 Button9 Btn_genResults");
    }
}

TEST_F(SaveTest, Top1kRefusesBelowAThousandResults)
{
    wt::WriteResults(In("results.dat"), ResultsOf(ManyResults(999)));
    ControlsOf(Form1).CheckBox1->SetChecked(true);
    Read();
    const std::string before = wt::EnabledCommands(*Form1);
    Press(ControlsOf(Form1).Button7);
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, Kind::Message);
    EXPECT_EQ(wt::Text(boxes.entries[0].text), kTooFewForTop1k);
    EXPECT_FALSE(wt::Exists(Path("top1k.dat")));
    EXPECT_TRUE(ControlsOf(Form1).Label2->isHidden());
    EXPECT_TRUE(ControlsOf(Form1).CheckBox1->CaptionIsWindowText());
    EXPECT_EQ(wt::Designs(Store().Dat.Table, 3), (std::vector<std::string>{"design 0", "design 1", "design 2"}));
    EXPECT_EQ(wt::EnabledCommands(*Form1), before);
}

// The 1000 best by percentage, in the working folder. A results.dat not
// ranked by percent is ranked first (ticked or not); one whose state says it
// is ranked so (its percent mark shown) is taken as it stands.
TEST_F(SaveTest, Top1kWritesTheFirstThousandByPercentage)
{
    struct Case {
        const char* name;
        int results;
        bool markShown;
    };
    const Case cases[] = {
        {"exactly 1000, unranked", 1000, false},
        {"1005, unranked", 1005, false},
        {"1005, percent mark shown", 1005, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Form1->Run().Settings.SourceDir = "in/";
        Form1->Run().Settings.DestDir = "out/";
        const std::vector<Numbered> dat = ManyResults(c.results);
        wt::WriteResults(In("results.dat"), ResultsOf(dat));
        ControlsOf(Form1).CheckBox1->SetChecked(true);
        Read();
        ControlsOf(Form1).CheckBox1->SetChecked(false);
        ControlsOf(Form1).Label3->show();
        if (c.markShown) {
            Store().Dat.Ranked = kalvimo::Ranked::ByPercent;
            ControlsOf(Form1).Label2->show();
        }
        Press(ControlsOf(Form1).Button7);

        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        std::vector<Numbered> ranked = dat;
        if (!c.markShown)
            wt::RankDescending(ranked, [](const Numbered& n) { return n.percent; });
        ranked.resize(1000);
        const std::vector<Result> expected = ResultsOf(ranked);
        const std::string file = wt::ReadBytes(Path("top1k.dat"));
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 2000);
        EXPECT_EQ(file, wt::Bytes(expected));
        EXPECT_FALSE(wt::Exists(Out("top1k.dat")));
        EXPECT_FALSE(wt::Exists(In("top1k.dat")));
        EXPECT_FALSE(ControlsOf(Form1).Label2->isHidden());
        EXPECT_EQ(ControlsOf(Form1).Label3->isHidden(), !c.markShown);
        EXPECT_EQ(ControlsOf(Form1).CheckBox1->CaptionIsWindowText(), c.markShown);
        // Ranking scans for duplicates: one in every 50 results.
        const int dups = c.markShown ? 0 : c.results / 50;
        EXPECT_EQ(Store().DupCount, dups);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label12), std::to_string(dups));
        EXPECT_EQ(ControlsOf(Form1).Button2->isEnabled(), dups > 0);
        EXPECT_TRUE(ControlsOf(Form1).Gauge1->isHidden());
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "top1k.dat: 1000 Results gesichert");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label16), "");
        EXPECT_EQ(Store().Dat.Figures.Count, c.results);
    }
}

// A write that fails ends the command: no file of the save changes, not
// even those written before the failure; the buttons go back to their
// states at the start and the status texts are cleared.
TEST_F(SaveTest, FailedWriteLeavesTheOldFileAndRestoresTheButtons)
{
    struct Case {
        const char* name;
        std::string destDir;
        bool limitGrowth;    // the write fails part-way
        bool folderAsBunker; // a folder stands where out/bunker.rst must go
    };
    const Case cases[] = {
        {"results.txt cannot grow", "out/", true, false},
        {"folder in place of bunker.rst", "out/", false, true},
        {"destination folder missing", "missing/", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Form1->Run().Settings.SourceDir = "in/";
        std::filesystem::remove_all(Path("out"));
        std::filesystem::create_directory(Path("out"));
        const std::string oldDat = "old dat\r\n", oldTxt = "old txt\r\n", oldBunker = "old bunker\r\n";
        wt::WriteBytes(Out("results.dat"), oldDat);
        wt::WriteBytes(Out("results.txt"), oldTxt);
        if (c.folderAsBunker) {
            std::filesystem::create_directory(Out("bunker.rst"));
        } else {
            wt::WriteBytes(Out("bunker.rst"), oldBunker);
        }
        ReadThree();
        Press(ControlsOf(Form1).Button4);
        Form1->Run().Settings.DestDir = c.destDir;
        wt::SetEnabledCommands(*Form1, "Button1 Button4 Button8 Btn_genResults");
        const std::string listing = wt::ListingBesideTheLock(Path("out"));
        boxes.Clear();
        {
            std::optional<wt::FileSizeLimit> limit;
            if (c.limitGrowth) {
                // results.dat (about 100 bytes) fits, results.txt would pass 60 bytes.
                Store().Txt.Table[1].DesignLine = std::string(80, 't');
#if defined(_WIN32)
                limit.emplace("results.txt");
#else
                limit.emplace(wt::TableBytes(Store().Dat.Table, Store().Dat.Figures.Count).size());
#endif
                ASSERT_TRUE(limit->Active());
            }
            Press(ControlsOf(Form1).Button8);
        }
        const std::string report = boxes.entries.size() == 1 && boxes.entries[0].kind == Kind::ErrorReport
                                       ? wt::Text(boxes.entries[0].text)
                                       : std::string();
        EXPECT_FALSE(report.empty()) << wt::Describe(boxes);
        EXPECT_EQ(wt::EnabledCommands(*Form1), "Button1 Button4 Button8 Btn_genResults");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label16), "");
        EXPECT_EQ(wt::ListingBesideTheLock(Path("out")), listing); // no temporary file left
        if (c.destDir == "missing/") {
            EXPECT_NE(report.find("results.dat"), std::string::npos) << wt::Describe(boxes);
            EXPECT_FALSE(wt::Exists(Path("missing")));
            EXPECT_EQ(wt::ReadBytes(Out("results.dat")), oldDat);
            EXPECT_FALSE(ControlsOf(Form1).CheckBox1->CaptionIsWindowText());
            continue;
        }
        // The files of one save go in place as a whole: results.dat, written
        // before the failure, is not put in place either.
        EXPECT_EQ(wt::ReadBytes(Out("results.dat")), oldDat);
        EXPECT_FALSE(ControlsOf(Form1).CheckBox1->CaptionIsWindowText());
        EXPECT_NE(report.find("Es wurde nichts gesichert"), std::string::npos) << wt::Describe(boxes);
        EXPECT_FALSE(ControlsOf(Form1).CheckBox2->CaptionIsWindowText());
        EXPECT_EQ(wt::ReadBytes(Out("results.txt")), oldTxt);
        if (c.limitGrowth) {
            EXPECT_NE(report.find("results.txt"), std::string::npos) << wt::Describe(boxes);
            EXPECT_EQ(wt::ReadBytes(Out("bunker.rst")), oldBunker); // never reached
        } else {
            EXPECT_NE(report.find("bunker.rst"), std::string::npos) << wt::Describe(boxes);
            EXPECT_TRUE(std::filesystem::is_directory(Out("bunker.rst")));
        }
        EXPECT_FALSE(ControlsOf(Form1).CheckBox3->CaptionIsWindowText());
    }
}

TEST_F(SaveTest, FailedTop1kWriteLeavesTheOldFile)
{
    wt::WriteResults(In("results.dat"), ResultsOf(ManyResults(1000)));
    ControlsOf(Form1).CheckBox1->SetChecked(true);
    Read();
    const std::string oldTop = "old top1k\r\n";
    wt::WriteBytes(Path("top1k.dat"), oldTop);
    const std::string before = wt::EnabledCommands(*Form1);
    const std::string listing = wt::Listing(Dir().toStdString());
    {
#if defined(_WIN32)
        wt::FileSizeLimit limit("top1k.dat");
#else
        wt::FileSizeLimit limit(4096);
#endif
        ASSERT_TRUE(limit.Active());
        Press(ControlsOf(Form1).Button7);
    }
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, Kind::ErrorReport);
    EXPECT_NE(wt::Text(boxes.entries[0].text).find("top1k.dat"), std::string::npos) << wt::Describe(boxes);
    EXPECT_EQ(wt::ReadBytes(Path("top1k.dat")), oldTop);
    EXPECT_EQ(wt::Listing(Dir().toStdString()), listing);
    EXPECT_EQ(wt::EnabledCommands(*Form1), before);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label16), "");
}

} // namespace
