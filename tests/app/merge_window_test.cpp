// Adding another folder's results to a row of the main window: the folder
// chooser, the results the table takes and the message that counts them, the
// row's figures, marks and red caption, the refusals that change nothing,
// and the save afterwards, which writes the merged table and never a file of
// the folder merged from.
#include <QDir>

#include <array>
#include <filesystem>
#include <functional>

#include "app/Unit1_rows.h"
#include "core/results/reader.h"
#include "core/storage/save_set.h"
#include "toolkit/colors.h"
#include "window_test_support.h"

namespace {

using Kind = tk::RecordingDialogs::Kind;
using wt::Result;
using wt::Score;

const char* const kFiles[] = {"results.dat", "results.txt", "bunker.rst"};
const char* const kChooserCaption = "Ordner wählen, aus dem hinzugefügt wird";

const Result A{"a", Score(11.5, 40)};
const Result B{"b", Score(14.25, 10)};
const Result C{"c", Score(9.75, 80)};
const Result D{"d", Score(13.0, 20)};
const Result E{"e", Score(8.5, 5)};
const Result F{"f", Score(15.5, 7)};
const Result G{"g", Score(7.25, 1)};
const Result Z{"z", Score(6.0, 2)};
// Each row's file in the source folder.
const std::vector<Result> kOwn = {A, B, C};

// What a row shows, and the table behind it.
struct RowView {
    std::string count, best, points;
    bool percentMark, pointsMark;
    bool red; // the caption: unsaved
    std::string table;
    bool operator==(const RowView&) const = default;
};

std::ostream& operator<<(std::ostream& os, const RowView& v)
{
    return os << v.count << " " << v.best << " " << v.points << " marks " << v.percentMark << v.pointsMark
              << (v.red ? " red" : " plain");
}

class MergeWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        UseSource();
    }

    // The source (and destination) folder "muon/" below the working folder.
    void UseSource()
    {
        std::filesystem::create_directories(Path("muon"));
        Form1->Run().Settings.SourceDir = "muon/";
        Form1->Run().Settings.DestDir = "muon/";
    }

    // A folder below the working folder, made on disk, as the chooser gives it.
    QString Folder(const std::string& name)
    {
        std::filesystem::create_directories(Path(name));
        return QDir::toNativeSeparators(tk::Q(Path(name)));
    }

    std::array<tk::CheckBox*, 3> Boxes()
    {
        return {ControlsOf(Form1).CheckBox1, ControlsOf(Form1).CheckBox2, ControlsOf(Form1).CheckBox3};
    }

    // Writes kOwn as each of the three files of the source folder and reads them all.
    void ReadOwn()
    {
        for (const char* f : kFiles)
            wt::WriteResults(Path(std::string("muon/") + f), kOwn);
        for (tk::CheckBox* b : Boxes())
            b->SetChecked(true);
        Read();
        ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }

    RowView View(int row)
    {
        const Form1Controls c = ControlsOf(Form1);
        struct Labels {
            tk::Label *count, *best, *points, *percent, *points_;
        };
        const Labels labels[] = {{c.Label9, c.Label10, c.Label11, c.Label2, c.Label3},
                                 {c.Label13, c.Label14, c.Label15, c.Label4, c.Label24},
                                 {c.Label17, c.Label18, c.Label19, c.Label25, c.Label26}};
        const Labels& l = labels[row];
        const kalvimo::FileTable& t = Store().File(static_cast<kalvimo::TableId>(row));
        const tk::CheckBox* box = Boxes()[static_cast<size_t>(row)];
        EXPECT_EQ(box->CaptionIsWindowText(), !t.Unsaved);
        if (!box->CaptionIsWindowText()) {
            EXPECT_EQ(box->CaptionColor(), tk::kRed);
        }
        return {wt::Text(l.count),
                wt::Text(l.best),
                wt::Text(l.points),
                !l.percent->isHidden(),
                !l.points_->isHidden(),
                !box->CaptionIsWindowText(),
                wt::TableBytes(t.Table, t.Figures.Count)};
    }

    std::array<RowView, 3> Views() { return {View(RowDat), View(RowTxt), View(RowBunker)}; }

    // The merge into row from the folder the chooser answers with (nothing:
    // the chooser is closed without a choice).
    void Merge(int row, const std::optional<QString>& folder)
    {
        boxes.Clear();
        boxes.QueueFolder(folder);
        Form1->MergeFromFolder(row);
    }

    // The boxes shown besides the folder chooser.
    std::vector<tk::RecordingDialogs::Entry> Shown() const
    {
        std::vector<tk::RecordingDialogs::Entry> shown;
        for (const auto& e : boxes.entries)
            if (e.kind != Kind::FolderPick)
                shown.push_back(e);
        return shown;
    }

    // Exactly one plain message besides the chooser, with this text.
    ::testing::AssertionResult OneMessage(const std::string& text) const
    {
        const auto shown = Shown();
        if (shown.size() != 1 || shown[0].kind != Kind::Message || wt::Text(shown[0].text) != text)
            return ::testing::AssertionFailure() << wt::Describe(boxes);
        return ::testing::AssertionSuccess();
    }

    // Exactly one error box besides the chooser, with this text.
    ::testing::AssertionResult OneErrorBox(const std::string& text) const
    {
        const auto shown = Shown();
        if (shown.size() != 1 || shown[0].kind != Kind::Box || wt::Text(shown[0].caption) != "Fehler" ||
            shown[0].icon != tk::MsgIcon::Error || wt::Text(shown[0].text) != text)
            return ::testing::AssertionFailure() << wt::Describe(boxes);
        return ::testing::AssertionSuccess();
    }
};

// Every row takes the results of its own file of the folder that it does not
// hold as that pair of lines, after its own in the file's order; the message
// counts them, the row shows the figures of the merged table, unranked and
// red, and the other rows and their files of that folder stay as they were.
// A merge that adds nothing changes nothing but says so.
TEST_F(MergeWindowTest, TheRowTakesTheNewResultsOfItsFileAndSaysHowMany)
{
    const Result sameDesignOtherScore{"a", Score(12.0, 3)};
    struct Case {
        const char* what;
        std::string other; // the bytes of the row's file in the folder
        const char* message;
        std::vector<Result> table; // the row's table after the merge
        const char *count, *best, *points;
    };
    // The table is ranked by points before the merge: c, a, b.
    const Case cases[] = {
        {"disjoint",
         wt::Bytes({D, E}),
         "2 Results hinzugefügt, 0 waren schon da.",
         {C, A, B, D, E},
         "5",
         "14,25",
         "15,5"},
        {"overlap", wt::Bytes({B, F, C}), "1 Result hinzugefügt, 2 waren schon da.", {C, A, B, F}, "4", "15,5", "13,7"},
        {"one there",
         wt::Bytes({A, G, D}),
         "2 Results hinzugefügt, 1 war schon da.",
         {C, A, B, G, D},
         "5",
         "14,25",
         "15,1"},
        {"all there", wt::Bytes({C, A}), "0 Results hinzugefügt, 2 waren schon da.", {C, A, B}, "3", "14,25", "13"},
        {"one new",
         wt::Bytes({sameDesignOtherScore}),
         "1 Result hinzugefügt, 0 waren schon da.",
         {C, A, B, sameDesignOtherScore},
         "4",
         "14,25",
         "13,3"},
        {"LF lines, one repeated",
         wt::Bytes({G, G, A}, "\n"),
         "1 Result hinzugefügt, 2 waren schon da.",
         {C, A, B, G},
         "4",
         "14,25",
         "13,1"},
    };
    for (int row = RowDat; row <= RowBunker; ++row) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kFiles[row]) + ", " + c.what);
            Restart();
            UseSource();
            ReadOwn();
            Press(ControlsOf(Form1).Button5); // ranked by points
            Press(ControlsOf(Form1).Button8); // and saved: marks shown, captions plain
            ASSERT_FALSE(View(row).red);
            ASSERT_TRUE(View(row).pointsMark);
            const QString folder = Folder("rechner1");
            for (int r = RowDat; r <= RowBunker; ++r)
                wt::WriteBytes(Path(std::string("rechner1/") + kFiles[r]), r == row ? c.other : wt::Bytes({Z}));
            const auto before = Views();
            const std::string enabled = wt::EnabledCommands(*Form1);

            Merge(row, folder);
            EXPECT_TRUE(OneMessage(c.message));
            const bool added = c.table.size() > kOwn.size();
            const RowView after = View(row);
            EXPECT_EQ(after.table, wt::TableBytes(Store().File(static_cast<kalvimo::TableId>(row)).Table,
                                                  static_cast<int32_t>(c.table.size())));
            EXPECT_EQ(after.table, wt::Bytes(c.table));
            EXPECT_EQ(after.count, c.count);
            EXPECT_EQ(after.best, c.best);
            EXPECT_EQ(after.points, c.points);
            EXPECT_EQ(after.red, added);
            EXPECT_EQ(after.pointsMark, !added);
            EXPECT_FALSE(after.percentMark);
            for (int r = RowDat; r <= RowBunker; ++r) {
                if (r != row) {
                    EXPECT_EQ(View(r), before[static_cast<size_t>(r)]) << kFiles[r];
                }
            }
            EXPECT_EQ(wt::EnabledCommands(*Form1), enabled);
            EXPECT_EQ(wt::ReadBytes(Path(std::string("rechner1/") + kFiles[row])), c.other);
        }
    }
}

// The chooser opens over the main window on the source folder in effect;
// closed without a choice, it changes nothing and says nothing.
TEST_F(MergeWindowTest, TheChooserOpensOnTheSourceFolderAndACancelChangesNothing)
{
    struct Case {
        const char* what;
        std::string source;
        QString start;
    };
    const Case cases[] = {
        {"source folder set", "muon/", QStringLiteral("muon/")},
        {"the working folder", "", QDir::toNativeSeparators(QDir::currentPath())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        UseSource();
        Form1->Run().Settings.SourceDir = c.source;
        for (const char* f : kFiles)
            wt::WriteResults(Path(c.source + f), kOwn);
        for (tk::CheckBox* b : Boxes())
            b->SetChecked(true);
        Read();
        const auto before = Views();
        const std::string enabled = wt::EnabledCommands(*Form1);
        Merge(RowTxt, std::nullopt);

        ASSERT_EQ(boxes.folderRequests.size(), 1u) << wt::Describe(boxes);
        EXPECT_EQ(wt::Text(boxes.folderRequests[0].caption), kChooserCaption);
        EXPECT_EQ(tk::S(boxes.folderRequests[0].start), tk::S(c.start));
        EXPECT_EQ(boxes.folderRequests[0].owner, Form1);
        EXPECT_TRUE(Shown().empty()) << wt::Describe(boxes);
        EXPECT_EQ(Views(), before);
        EXPECT_EQ(wt::EnabledCommands(*Form1), enabled);
    }
}

// What is refused leaves every row as it was: the figures, the marks, the
// caption, the table and the commands.
TEST_F(MergeWindowTest, ARefusedMergeChangesNothing)
{
    struct Case {
        const char* what;
        std::function<QString()> prepare; // the folder picked
        std::function<std::string(const QString&)> text;
        bool errorBox;
    };
    const Case cases[] = {
        {"an odd number of lines",
         [this] {
             const QString folder = Folder("rechner1");
             wt::WriteBytes(Path("rechner1/results.txt"), wt::Bytes({D}) + "halb\r\n");
             return folder;
         },
         [](const QString&) { return kalvimo::OddLineCountMessage("results.txt", 3); }, true},
        {"a score line outside the format",
         [this] {
             const QString folder = Folder("rechner2");
             wt::WriteBytes(Path("rechner2/results.txt"), wt::Bytes({D}) + "e\r\nkeine Punkte\r\n");
             return folder;
         },
         [this](const QString&) {
             // The reader's own message for that file.
             kalvimo::ResultTable table(10);
             kalvimo::Figures figures;
             try {
                 kalvimo::ReadResultFile(Path("rechner2/results.txt"), table, 10, figures, nullptr);
             } catch (const kalvimo::Error& e) {
                 return std::string(e.what());
             }
             return std::string("read");
         },
         true},
        {"no such file there",
         [this] {
             const QString folder = Folder("rechner3");
             wt::WriteResults(Path("rechner3/results.dat"), {D});
             return folder;
         },
         [](const QString& folder) {
             return "In Ordner '" + tk::S(folder) + "' gibt es keine results.txt. Es wurde nichts hinzugefügt.";
         },
         false},
        {"the source folder", [this] { return Folder("muon"); },
         [](const QString& folder) {
             return "'" + tk::S(folder) +
                    "' ist der Quellordner, seine results.txt die der Zeile selbst: Hinzugefügt wird aus einem "
                    "anderen Ordner. Es wurde nichts hinzugefügt.";
         },
         false},
        {"the destination folder",
         [this] {
             Form1->Run().Settings.DestDir = "ziel" + wt::kSep;
             const QString folder = Folder("ziel");
             wt::WriteResults(Path("ziel/results.txt"), {D});
             return folder;
         },
         [](const QString& folder) {
             return "'" + tk::S(folder) +
                    "' ist der Zielordner, dessen results.txt „Daten sichern“ ersetzt: Hinzugefügt wird aus einem "
                    "anderen Ordner. Es wurde nichts hinzugefügt.";
         },
         false},
        {"an interrupted save there",
         [this] {
             const QString folder = Folder("rechner4");
             wt::WriteResults(Path("rechner4/results.txt"), {D});
             wt::WriteBytes(Path(std::string("rechner4/") + kalvimo::kSaveRecordName), "");
             return folder;
         },
         [](const QString& folder) {
             return "Im Ordner '" + tk::S(folder) +
                    "' wartet eine unterbrochene Sicherung (.kalvimo-save), seine Dateien sind vielleicht nicht die, "
                    "die sie hinterlässt. Der Start von Kalvimo dort oder der nächste schreibende Befehl von "
                    "kalvimo-cli dort führt sie zu Ende. Es wurde nichts hinzugefügt.";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        UseSource();
        ReadOwn();
        const QString folder = c.prepare();
        const auto before = Views();
        const std::string enabled = wt::EnabledCommands(*Form1);
        Merge(RowTxt, folder);
        const std::string text = c.text(folder);
        if (c.errorBox)
            EXPECT_TRUE(OneErrorBox(text));
        else
            EXPECT_TRUE(OneMessage(text));
        EXPECT_EQ(Views(), before);
        EXPECT_EQ(wt::EnabledCommands(*Form1), enabled);
    }
}

// A merge that would pass the table's size is refused with the core's message.
TEST_F(MergeWindowTest, AMergeBeyondTheTablesSizeChangesNothing)
{
    Generate("muon/bunker.rst", kalvimo::kBunkerCapacity - 1, 7);
    Boxes()[RowDat]->SetChecked(false);
    Read();
    ASSERT_EQ(wt::Text(ControlsOf(Form1).Label17), std::to_string(kalvimo::kBunkerCapacity - 1));
    const QString folder = Folder("rechner1");
    wt::WriteResults(Path("rechner1/bunker.rst"), {D, E});
    const auto before = Views();
    Merge(RowBunker, folder);
    EXPECT_TRUE(OneErrorBox("Mit bunker.rst hätte die Tabelle 100001 Results, Platz ist nur für 100000. Es wurde "
                            "nichts hinzugefügt."));
    EXPECT_EQ(Views(), before);

    // One new result fits.
    wt::WriteResults(Path("rechner1/bunker.rst"), {D});
    Merge(RowBunker, folder);
    EXPECT_TRUE(OneMessage("1 Result hinzugefügt, 0 waren schon da."));
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label17), "100000");
}

// Only a row whose table stands for its file in the source folder takes
// results: one that "Daten lesen" read, or whose read found no file there.
// Any other is refused before the chooser opens.
TEST_F(MergeWindowTest, OnlyARowReadFromTheSourceFolderTakesResults)
{
    const std::string notRead = "ist noch nicht aus dem Quellordner gelesen: Erst „Daten lesen“ mit angekreuzter ";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::array<bool, 3> may;
    };
    const Case cases[] = {
        {"results.dat not ticked",
         [this] {
             for (const char* f : kFiles)
                 wt::WriteResults(Path(std::string("muon/") + f), kOwn);
             Read();
         },
         {false, true, true}},
        {"nothing read yet", [] {}, {false, false, false}},
        {"bunker.rst does not read",
         [this] {
             wt::WriteBytes(Path("muon/bunker.rst"), "x\r\nkeine Punkte\r\n");
             wt::WriteResults(Path("muon/results.txt"), kOwn);
             Read();
             boxes.Clear();
         },
         {false, true, false}},
        {"the source folder changed since the read",
         [this] {
             for (const char* f : kFiles)
                 wt::WriteResults(Path(std::string("muon/") + f), kOwn);
             Read();
             std::filesystem::create_directories(Path("anders"));
             wt::WriteResults(Path("anders/results.txt"), kOwn);
             Form1->Run().Settings.SourceDir = "anders/";
         },
         {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        UseSource();
        c.prepare();
        const QString folder = Folder("rechner1");
        for (int row = RowDat; row <= RowBunker; ++row) {
            SCOPED_TRACE(kFiles[row]);
            EXPECT_EQ(Form1->MayMergeInto(row), c.may[static_cast<size_t>(row)]);
            if (c.may[static_cast<size_t>(row)])
                continue;
            wt::WriteResults(Path(std::string("rechner1/") + kFiles[row]), {D});
            const auto before = Views();
            Merge(row, folder);
            EXPECT_TRUE(boxes.folderRequests.empty());
            EXPECT_TRUE(OneMessage(kFiles[row] + (" " + notRead) + kFiles[row] +
                                   ", dann hinzufügen. Es wurde nichts hinzugefügt."));
            EXPECT_EQ(Views(), before);
        }
    }
    EXPECT_FALSE(Form1->MayMergeInto(-1));
    EXPECT_FALSE(Form1->MayMergeInto(3));
}

// A read that found no bunker.rst leaves its row standing for that file: the
// merge fills it, enables what a read enables, and the save makes the file.
TEST_F(MergeWindowTest, ARowWhoseFileWasMissingTakesResultsAndTheSaveMakesTheFile)
{
    Boxes()[RowTxt]->SetChecked(false);
    Read(); // "Keine der ausgewählten Dateien (bunker.rst) gefunden ..."
    ASSERT_EQ(Shown().size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(wt::EnabledCommands(*Form1), "Button1");
    const QString folder = Folder("rechner1");
    wt::WriteResults(Path("rechner1/bunker.rst"), {D, E});
    Merge(RowBunker, folder);
    EXPECT_TRUE(OneMessage("2 Results hinzugefügt, 0 waren schon da."));
    EXPECT_TRUE(View(RowBunker).red);
    EXPECT_EQ(wt::EnabledCommands(*Form1), "Button1 Button4 Button5 Button8 Button9 Btn_genResults");
    boxes.Clear();
    Press(ControlsOf(Form1).Button8);
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(wt::ReadBytes(Path("muon/bunker.rst")), wt::Bytes({D, E}));
    EXPECT_FALSE(View(RowBunker).red);
}

// results.dat forgets the duplicates of its last scan: "Löschen" waits for
// the next ranking, which finds them again.
TEST_F(MergeWindowTest, AMergedResultsDatIsRankedAgainBeforeDuplicatesAreRemoved)
{
    const Result repeat{"a again", A.score};
    wt::WriteResults(Path("muon/results.dat"), {A, B, repeat});
    Boxes()[RowDat]->SetChecked(true);
    Read();
    Press(ControlsOf(Form1).Button4);
    ASSERT_EQ(wt::Text(ControlsOf(Form1).Label12), "1");
    ASSERT_TRUE(ControlsOf(Form1).Button2->isEnabled());
    const QString folder = Folder("rechner1");
    wt::WriteResults(Path("rechner1/results.dat"), {D});
    Merge(RowDat, folder);
    EXPECT_TRUE(OneMessage("1 Result hinzugefügt, 0 waren schon da."));
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label12), "0");
    EXPECT_FALSE(ControlsOf(Form1).Button2->isEnabled());
    EXPECT_FALSE(View(RowDat).percentMark);
    Press(ControlsOf(Form1).Button4);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label12), "1");
    EXPECT_TRUE(ControlsOf(Form1).Button2->isEnabled());
}

// Several folders one after another, the second of them twice; the save
// writes the merged table into the destination folder as a whole, and the
// folders merged from keep every byte and get no file.
TEST_F(MergeWindowTest, TheSaveWritesTheMergedTableAndNoFileOfTheFoldersMergedFrom)
{
    struct Case {
        const char* what;
        std::string dest;
    };
    const Case cases[] = {{"into the source folder", "muon/"}, {"into a destination folder of its own", "ziel/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        UseSource();
        std::filesystem::create_directories(Path("ziel"));
        Form1->Run().Settings.DestDir = c.dest;
        ReadOwn();
        const QString one = Folder("rechner1"), two = Folder("rechner2");
        wt::WriteBytes(Path("rechner1/results.txt"), wt::Bytes({D, A}, "\n"));
        wt::WriteResults(Path("rechner2/results.txt"), {E, D, F});
        wt::WriteResults(Path("rechner2/bunker.rst"), {G});
        const std::string listingOne = wt::Listing(Path("rechner1")), listingTwo = wt::Listing(Path("rechner2"));

        Merge(RowTxt, one);
        EXPECT_TRUE(OneMessage("1 Result hinzugefügt, 1 war schon da."));
        Merge(RowTxt, two);
        EXPECT_TRUE(OneMessage("2 Results hinzugefügt, 1 war schon da."));
        Merge(RowTxt, two);
        EXPECT_TRUE(OneMessage("0 Results hinzugefügt, 3 waren schon da."));
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label13), "6");
        boxes.Clear();
        Press(ControlsOf(Form1).Button8);

        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        EXPECT_EQ(wt::ReadBytes(Path(c.dest + "results.txt")), wt::Bytes({A, B, C, D, E, F}));
        EXPECT_FALSE(View(RowTxt).red);
        EXPECT_EQ(wt::ReadBytes(Path("rechner1/results.txt")), wt::Bytes({D, A}, "\n"));
        EXPECT_EQ(wt::ReadBytes(Path("rechner2/results.txt")), wt::Bytes({E, D, F}));
        EXPECT_EQ(wt::ReadBytes(Path("rechner2/bunker.rst")), wt::Bytes({G}));
        EXPECT_EQ(wt::Listing(Path("rechner1")), listingOne);
        EXPECT_EQ(wt::Listing(Path("rechner2")), listingTwo);
        EXPECT_EQ(wt::ReadBytes(Path("muon/results.txt")),
                  c.dest == "muon/" ? wt::Bytes({A, B, C, D, E, F}) : wt::Bytes(kOwn));
    }
}

// The save keeps its checks: a file of the source folder that the client
// changed since the read is not replaced by the merged table.
TEST_F(MergeWindowTest, TheSaveAfterAMergeRefusesAFileChangedOnDisk)
{
    ReadOwn();
    const QString folder = Folder("rechner1");
    wt::WriteResults(Path("rechner1/results.txt"), {D});
    Merge(RowTxt, folder);
    ASSERT_TRUE(OneMessage("1 Result hinzugefügt, 0 waren schon da."));
    const std::string appended = wt::Bytes({A, B, C, E});
    wt::WriteBytes(Path("muon/results.txt"), appended); // the client appended e
    boxes.Clear();
    Press(ControlsOf(Form1).Button8);

    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_NE(wt::Text(boxes.entries[0].text).find("wurde geändert, seit Kalvimo sie gelesen"), std::string::npos)
        << wt::Describe(boxes);
    EXPECT_EQ(wt::ReadBytes(Path("muon/results.txt")), appended);
    EXPECT_EQ(wt::ReadBytes(Path("rechner1/results.txt")), wt::Bytes({D}));
    EXPECT_TRUE(View(RowTxt).red);
}

// "Daten lesen" asks before it drops the merged table; "Nein" keeps it.
TEST_F(MergeWindowTest, DatenLesenAsksBeforeItDropsTheMergedTable)
{
    ReadOwn();
    const QString folder = Folder("rechner1");
    wt::WriteResults(Path("rechner1/bunker.rst"), {D});
    Merge(RowBunker, folder);
    ASSERT_TRUE(OneMessage("1 Result hinzugefügt, 0 waren schon da."));
    boxes.Clear();
    boxes.QueueAnswer(false);
    Read();
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_EQ(wt::Text(boxes.questions[0].text), "Nicht gesicherte Änderungen in bunker.rst.\r\n"
                                                 "Daten lesen ersetzt sie durch die Dateien. Trotzdem lesen?");
    EXPECT_EQ(View(RowBunker).table, wt::Bytes({A, B, C, D}));
    EXPECT_TRUE(View(RowBunker).red);

    boxes.Clear();
    boxes.QueueAnswer(true);
    Read();
    EXPECT_EQ(boxes.questions.size(), 1u);
    EXPECT_EQ(View(RowBunker).table, wt::Bytes(kOwn));
    EXPECT_FALSE(View(RowBunker).red);
}

// A merge asked for while a command runs (here: while the message of the
// first one waits) is not started.
TEST_F(MergeWindowTest, NoMergeStartsWhileACommandRuns)
{
    ReadOwn();
    const QString one = Folder("rechner1"), two = Folder("rechner2");
    wt::WriteResults(Path("rechner1/results.txt"), {D});
    wt::WriteResults(Path("rechner2/results.txt"), {E});
    boxes.QueueFolder(two);
    boxes.OnNextBox([this] { Form1->MergeFromFolder(RowTxt); });
    boxes.QueueFolder(one);
    // The queue answers in order: the first merge gets rechner2 ...
    Form1->MergeFromFolder(RowTxt);
    EXPECT_EQ(boxes.folderRequests.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(View(RowTxt).table, wt::Bytes({A, B, C, E}));
    // ... and rechner1 is still queued for the next one.
    Form1->MergeFromFolder(RowTxt);
    EXPECT_EQ(boxes.folderRequests.size(), 2u);
    EXPECT_EQ(View(RowTxt).table, wt::Bytes({A, B, C, E, D}));
}

} // namespace
