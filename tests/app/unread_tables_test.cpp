// A table that was never read does not replace its file: the upload set
// builder refuses to pour into a table whose file lies in the source folder
// unread, a save into the source folder refuses to replace a file that its
// table was neither read from nor written to, and a save into another folder
// asks before the results of such a file would be in no file.
#include <filesystem>
#include <functional>

#include "toolkit/colors.h"
#include "window_test_support.h"

namespace {

using Kind = tk::RecordingDialogs::Kind;
using wt::Result;
using wt::Score;

const char* const kNothingSaved = "Es wurde nichts gesichert, alle Dateien sind unverändert.";

std::vector<Result> Numbered(const std::string& stem, int n, int tenths = 1)
{
    std::vector<Result> out;
    for (int k = 1; k <= n; ++k)
        out.push_back({stem + " " + std::to_string(k), Score(10.0 + k * 0.001, tenths)});
    return out;
}

std::vector<Result> Joined(std::vector<Result> a, const std::vector<Result>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class UnreadTablesTest : public WindowTest {
protected:
    std::array<tk::CheckBox*, 3> Boxes()
    {
        return {ControlsOf(Form1).CheckBox1, ControlsOf(Form1).CheckBox2, ControlsOf(Form1).CheckBox3};
    }
    std::string OnlyText() const
    {
        return boxes.entries.size() == 1 ? wt::Text(boxes.entries[0].text) : "<" + wt::Describe(boxes) + ">";
    }
    // Every file of a folder, name and bytes.
    std::string Folder(const std::string& folder)
    {
        std::string out;
        // The lock file a save takes in its destination folder stays there.
        for (const auto& e : std::filesystem::directory_iterator(Path(folder)))
            if (e.path().filename() != "kalvimo.lock")
                out += e.path().filename().string() + "=" + wt::ReadBytes(e.path().string()) + ";";
        return out;
    }
};

// The fault as it was reported: a row unticked at the read, ticked again,
// an upload set of 100 Mpts built and everything saved. The builder now
// refuses, nothing changes, and the save leaves the unread file as it was.
TEST_F(UnreadTablesTest, UploadSetBuilderRefusesToPourWhileAFileOfTheSourceFolderIsUnread)
{
    struct Case {
        const char* name;
        int unticked; // 1: results.txt, 2: bunker.rst
        const char* message;
    };
    const Case cases[] = {
        {"bunker.rst unticked at the read", 2,
         "bunker.rst liegt im Quellordner, wurde aber nicht eingelesen: seine Results fehlen in der Tabelle und "
         "stünden nach dem Sichern in keiner Datei.\r\nBitte \"bunker.rst\" ankreuzen und \"Daten lesen\"."},
        {"results.txt unticked at the read", 1,
         "results.txt liegt im Quellordner, wurde aber nicht eingelesen: seine Results fehlen in der Tabelle und "
         "stünden nach dem Sichern in keiner Datei.\r\nBitte \"results.txt\" ankreuzen und \"Daten lesen\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        WriteResults("results.txt", Numbered("txt", 281, 5));
        WriteResults("bunker.rst", Numbered("bunker", 5000, 5));
        const std::string txtBefore = wt::ReadBytes(Path("results.txt"));
        const std::string bunkerBefore = wt::ReadBytes(Path("bunker.rst"));
        Boxes()[static_cast<size_t>(c.unticked)]->SetChecked(false);
        Read();
        Boxes()[static_cast<size_t>(c.unticked)]->SetChecked(true);
        Form1->SetTargetText(QStringLiteral("100"));
        const int32_t txtCount = Store().Txt.Figures.Count, bunkerCount = Store().Bunker.Figures.Count;
        const std::string enabled = wt::EnabledCommands(*Form1);
        Press(ControlsOf(Form1).Btn_genResults);

        ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
        EXPECT_EQ(boxes.entries[0].kind, Kind::Message);
        EXPECT_EQ(OnlyText(), c.message);
        EXPECT_EQ(Store().Txt.Figures.Count, txtCount);
        EXPECT_EQ(Store().Bunker.Figures.Count, bunkerCount);
        EXPECT_TRUE(ControlsOf(Form1).CheckBox2->CaptionIsWindowText());
        EXPECT_TRUE(ControlsOf(Form1).CheckBox3->CaptionIsWindowText());
        EXPECT_EQ(wt::EnabledCommands(*Form1), enabled);

        // The save writes only the table that was read, as it was read.
        boxes.Clear();
        Press(ControlsOf(Form1).Button8);
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        EXPECT_EQ(wt::ReadBytes(Path("results.txt")), txtBefore);
        EXPECT_EQ(wt::ReadBytes(Path("bunker.rst")), bunkerBefore);

        // Read as the message says, the set is built from both files.
        boxes.Clear();
        Read();
        Press(ControlsOf(Form1).Btn_genResults);
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        EXPECT_EQ(Store().Txt.Figures.Count + Store().Bunker.Figures.Count, 5281);
    }
}

// Into the source folder (the same folder, however the two settings spell
// it), a file holding results is not replaced or deleted by a table that
// was neither read from it nor written to it in this run.
TEST_F(UnreadTablesTest, SaveIntoTheSourceFolderRefusesToReplaceAFileItsTableDidNotRead)
{
    struct Case {
        const char* name;
        std::string destDir; // the source folder is in/
        std::function<void()> prepare;
        const char* message;
    };
    const Case cases[] = {
        {"bunker.rst read from another folder, the same folder spelt differently", "in/../in/",
         [this] {
             WriteResults("other/bunker.rst", Numbered("other bunker", 30));
             ControlsOf(Form1).CheckBox2->SetChecked(false);
             Read();
             ControlsOf(Form1).CheckBox2->SetChecked(true);
         },
         "bunker.rst enthält 5000 Results, wurde aber nicht eingelesen: Sichern würde sie durch eine Tabelle "
         "ersetzen, die nicht aus dieser Datei stammt.\r\nBitte \"bunker.rst\" ankreuzen und \"Daten lesen\".\r\n"},
    // Windows: the source folder spelt with its own separator (MinGW makes
    // no symbolic links).
#if defined(_WIN32)
        {"results.txt poured out in another folder, the source folder spelt with \\", "in\\",
#else
        {"results.txt poured out in another folder, through a link to the source folder", "link/",
#endif
         [this] {
             WriteResults("other/results.txt", Numbered("other txt", 3));
             WriteResults("other/bunker.rst", Numbered("other bunker", 30));
             Read();
             Press(ControlsOf(Form1).Btn_genResults); // poured; too little in the bunker for 5000 Mpts
             boxes.Clear();
         },
         "results.txt (281 Results) und bunker.rst (5000 Results) wurden nicht eingelesen: Sichern würde ihre "
         "Results durch Tabellen ersetzen, die nicht aus diesen Dateien stammen.\r\nBitte \"results.txt\" und "
         "\"bunker.rst\" ankreuzen und \"Daten lesen\".\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::filesystem::remove_all(Path("in"));
        std::filesystem::remove_all(Path("other"));
        std::filesystem::remove(Path("link"));
        std::filesystem::create_directory(Path("in"));
        std::filesystem::create_directory(Path("other"));
#if !defined(_WIN32)
        std::filesystem::create_directory_symlink(Path("in"), Path("link"));
#endif
        WriteResults("in/results.txt", Numbered("txt", 281));
        WriteResults("in/bunker.rst", Numbered("bunker", 5000));
        Form1->Run().Settings.SourceDir = "other/";
        c.prepare();
        Press(ControlsOf(Form1).Button4); // every caption red
        Form1->Run().Settings.SourceDir = "in/";
        Form1->Run().Settings.DestDir = c.destDir;
        const std::string in = Folder("in");
        const std::string enabled = wt::EnabledCommands(*Form1);
        boxes.Clear();
        Press(ControlsOf(Form1).Button8);

        ASSERT_TRUE(wt::OneErrorBox(boxes));
        EXPECT_EQ(OnlyText(), c.message + std::string(kNothingSaved));
        EXPECT_EQ(Folder("in"), in);
        EXPECT_EQ(wt::EnabledCommands(*Form1), enabled);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");
        EXPECT_FALSE(ControlsOf(Form1).CheckBox3->CaptionIsWindowText());

        // Read as the message says, the save goes through.
        boxes.Clear();
        Read();
        Press(ControlsOf(Form1).Button8);
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        EXPECT_EQ(wt::ReadBytes(Path("in/bunker.rst")), wt::Bytes(Numbered("bunker", 5000)));
    }
}

// Into another folder, replacing is the copy the user asked for: without a
// word when every result of the files it replaces is in the tables saved,
// and otherwise after one question that names each file and how many of
// its results would be in no file (a result in it twice counts once).
TEST_F(UnreadTablesTest, SaveIntoAnotherFolderAsksBeforeResultsOfAFileThereWouldBeInNoFile)
{
    const std::vector<Result> dat = Numbered("dat", 6), txt = Numbered("txt", 4), bunker = Numbered("bunker", 25);
    struct Case {
        const char* name;
        std::string outDat, outTxt, outBunker; // the files in the destination folder
        const char* question;                  // empty: no question
    };
    const Result gone = {"gone", Score(9.5, 3)};
    const Case cases[] = {
        {"older copies whose results are all kept", wt::Bytes({dat.begin(), dat.begin() + 3}),
         wt::Bytes(Joined(txt, {txt[0]}), "\n"), wt::Bytes(std::vector<Result>(bunker.rbegin(), bunker.rend())), ""},
        {"files without a result", "", "\r\n", "a lone line\r\n", ""},
        {"results.dat with three results no table holds, one of them twice",
         wt::Bytes(
             Joined({dat.begin(), dat.begin() + 2},
                    {{"gone 1", gone.score}, {"gone 2", gone.score}, {"gone 2", gone.score}, {"dat 3", gone.score}})),
         wt::Bytes(txt), wt::Bytes(bunker),
         "Sichern würde im Zielordner eine Datei ersetzen, die Kalvimo weder eingelesen noch dorthin gesichert "
         "hat:\r\n3 Results von results.dat im Zielordner stünden in keiner Datei mehr.\r\nTrotzdem sichern?"},
        {"results.dat and bunker.rst with results no table holds", wt::Bytes(Joined(dat, {gone})), wt::Bytes(txt),
         wt::Bytes(Joined(bunker, {{"gone b", gone.score}, {"gone c", gone.score}})),
         "Sichern würde im Zielordner Dateien ersetzen, die Kalvimo weder eingelesen noch dorthin gesichert "
         "hat:\r\n1 Results von results.dat im Zielordner stünden in keiner Datei mehr.\r\n2 Results von "
         "bunker.rst im Zielordner stünden in keiner Datei mehr.\r\nTrotzdem sichern?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(yes ? "Ja" : "Nein");
            Restart();
            std::filesystem::remove_all(Path("in"));
            std::filesystem::remove_all(Path("out"));
            std::filesystem::create_directory(Path("in"));
            std::filesystem::create_directory(Path("out"));
            WriteResults("in/results.dat", dat);
            WriteResults("in/results.txt", txt);
            WriteResults("in/bunker.rst", bunker);
            wt::WriteBytes(Path("out/results.dat"), c.outDat);
            wt::WriteBytes(Path("out/results.txt"), c.outTxt);
            wt::WriteBytes(Path("out/bunker.rst"), c.outBunker);
            Form1->Run().Settings.SourceDir = "in/";
            Form1->Run().Settings.DestDir = "out/";
            for (tk::CheckBox* b : Boxes())
                b->SetChecked(true);
            Read();
            Press(ControlsOf(Form1).Button5); // every caption red
            const std::string out = Folder("out");
            boxes.QueueAnswer(yes);
            Press(ControlsOf(Form1).Button8);

            EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
            const bool asked = *c.question != '\0';
            ASSERT_EQ(boxes.questions.size(), asked ? 1u : 0u);
            if (asked) {
                EXPECT_EQ(wt::Text(boxes.questions[0].text), c.question);
                EXPECT_EQ(boxes.questions[0].owner, Form1);
            }
            const bool saved = !asked || yes;
            const kalvimo::ResultStore& s = Store();
            if (saved) {
                EXPECT_EQ(wt::ReadBytes(Path("out/results.dat")), wt::TableBytes(s.Dat.Table, s.Dat.Figures.Count));
                EXPECT_EQ(wt::ReadBytes(Path("out/bunker.rst")),
                          wt::TableBytes(s.Bunker.Table, s.Bunker.Figures.Count));
                EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "3 Dateien gesichert");
            } else {
                EXPECT_EQ(Folder("out"), out);
                EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");
            }
            for (tk::CheckBox* b : Boxes())
                EXPECT_EQ(b->CaptionIsWindowText(), saved);
            EXPECT_EQ(wt::ReadBytes(Path("in/results.dat")), wt::Bytes(dat));

            // Once saved there, the files are the tables': no further question.
            boxes.Clear();
            if (saved) {
                Press(ControlsOf(Form1).Button8);
                EXPECT_TRUE(boxes.questions.empty());
                EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
            }
        }
    }
}

} // namespace
