// "Daten sichern" across files: a save that fails changes no file, an
// interrupted save is finished at the next start, results.txt and bunker.rst
// linked by the upload set builder are saved together or not at all, and a
// file that changed on disk since this run saw it is not overwritten.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "core/settings/settings_file.h"
#include "core/storage/fault_points.h"
#include "core/storage/save_set.h"
#include "toolkit/colors.h"
#include "killed_save.h"
#include "window_test_support.h"

namespace {

using Kind = tk::RecordingDialogs::Kind;
using wt::Result;
using wt::Score;

std::vector<Result> Numbered(const std::string& stem, int n, int tenths = 1)
{
    std::vector<Result> out;
    for (int k = 1; k <= n; ++k)
        out.push_back({stem + " " + std::to_string(k), Score(10.0 + k * 0.125, tenths)});
    return out;
}

// The design lines of every result in the three files, each once.
std::multiset<std::string> DesignsOnDisk(const std::function<std::string(const std::string&)>& path)
{
    std::multiset<std::string> out;
    for (const char* name : {"results.dat", "results.txt", "bunker.rst"}) {
        const std::string bytes = wt::ReadBytes(path(name));
        if (bytes == "<missing>")
            continue;
        size_t at = 0;
        for (int line = 0; at < bytes.size(); ++line) {
            const size_t end = bytes.find("\r\n", at);
            if (line % 2 == 0)
                out.insert(bytes.substr(at, end - at));
            at = end + 2;
        }
    }
    return out;
}

class FaultHookScope {
public:
    explicit FaultHookScope(kalvimo::FaultHook hook) { kalvimo::SetFaultHook(std::move(hook)); }
    ~FaultHookScope() { kalvimo::SetFaultHook({}); }
};

using killed::SaveKilledBeforePuttingInPlace;

class SaveWholeTest : public WindowTest {
protected:
    std::array<tk::CheckBox*, 3> Boxes()
    {
        return {ControlsOf(Form1).CheckBox1, ControlsOf(Form1).CheckBox2, ControlsOf(Form1).CheckBox3};
    }
    void TickAll()
    {
        for (tk::CheckBox* b : Boxes())
            b->SetChecked(true);
    }
    std::string OnlyBox() const
    {
        return boxes.entries.size() == 1 ? wt::Text(boxes.entries[0].text) : "<" + wt::Describe(boxes) + ">";
    }
    void Append(const std::string& name, const std::vector<Result>& results)
    {
        std::ofstream f(Path(name), std::ios::binary | std::ios::app);
        const std::string bytes = wt::Bytes(results);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};

// A file of the save that fails at any step: no file changes (not even the
// ones complete before it), the report names the file, says in German why
// and that nothing was saved, and the rows stay red.
TEST_F(SaveWholeTest, AFailingFileChangesNoFileOfTheSave)
{
    struct Case {
        const char* name;
        kalvimo::WriteStep step;
        const char* file;
        int error;
        const char* text;
    };
    const Case cases[] = {
        {"bunker.rst cannot be created", kalvimo::WriteStep::Create, "bunker.rst", EACCES, "Keine Berechtigung"},
        {"disk full while bunker.rst is written", kalvimo::WriteStep::Write, "bunker.rst", ENOSPC,
         "Kein Speicherplatz mehr auf dem Gerät"},
        {"results.txt cannot be flushed", kalvimo::WriteStep::Sync, "results.txt", EIO, "Eingabe-/Ausgabefehler"},
        {"bunker.rst cannot be put in place", kalvimo::WriteStep::Rename, "bunker.rst", EROFS,
         "Das Dateisystem ist nur lesbar"},
        {"results.dat cannot be put in place", kalvimo::WriteStep::Rename, "results.dat", EDQUOT,
         "Speicherplatzkontingent überschritten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::filesystem::remove_all(Path("out"));
        std::filesystem::create_directory(Path("out"));
        WriteResults("results.dat", Numbered("dat", 4));
        WriteResults("results.txt", Numbered("txt", 3));
        WriteResults("bunker.rst", Numbered("bunker", 5));
        for (const char* f : {"results.dat", "results.txt", "bunker.rst"})
            wt::WriteBytes(Path(std::string("out/") + f), std::string("old ") + f + "\r\n");
        TickAll();
        Read();
        Press(ControlsOf(Form1).Button4); // ranked: every row is red and differs from its file
        Form1->Run().Settings.DestDir = "out/";
        const std::string listing = wt::ListingBesideTheLock(Path("out"));
        {
            FaultHookScope hook([&](const kalvimo::FaultPoint& p) {
                return p.step == c.step && p.path.ends_with(std::string("out/") + c.file) ? c.error : 0;
            });
            Press(ControlsOf(Form1).Button8);
        }
        ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
        EXPECT_EQ(boxes.entries[0].kind, Kind::ErrorReport);
        const std::string report = OnlyBox();
        EXPECT_NE(report.find(std::string("out/") + c.file + "' kann nicht geschrieben werden: " + c.text),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find("Es wurde nichts gesichert, alle Dateien sind unverändert."), std::string::npos)
            << report;
        for (const char* f : {"results.dat", "results.txt", "bunker.rst"})
            EXPECT_EQ(wt::ReadBytes(Path(std::string("out/") + f)), std::string("old ") + f + "\r\n") << f;
        EXPECT_EQ(wt::ListingBesideTheLock(Path("out")), listing);
        for (tk::CheckBox* b : Boxes())
            EXPECT_FALSE(b->CaptionIsWindowText());
    }
}

#if defined(_WIN32)
// Windows: bunker.rst held open by an editor that does not share deletion.
// "Daten sichern" refuses with one box that names the file and says to
// close the other program, every file stays as it was and the rows stay
// red; once the editor has closed it, the save goes ahead.
TEST_F(SaveWholeTest, AFileHeldOpenByAnotherProgramStopsTheSaveBeforeAnythingIsReplaced)
{
    std::filesystem::create_directory(Path("out"));
    WriteResults("results.txt", Numbered("txt", 3));
    WriteResults("bunker.rst", Numbered("bunker", 5));
    for (const char* f : {"results.txt", "bunker.rst"})
        wt::WriteBytes(Path(std::string("out/") + f), std::string("old ") + f + "\r\n");
    Read();
    Press(ControlsOf(Form1).Button4);
    Form1->Run().Settings.DestDir = "out/";
    const std::string listing = wt::ListingBesideTheLock(Path("out"));
    const HANDLE editor =
        ::CreateFileW(kalvimo::platform::PathOf(Path("out/bunker.rst")).wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(editor, INVALID_HANDLE_VALUE);
    boxes.Clear();
    Press(ControlsOf(Form1).Button8);
    ::CloseHandle(editor);
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, Kind::ErrorReport);
    EXPECT_NE(OnlyBox().find("out/bunker.rst' wird von einem anderen Programm offen gehalten (etwa dem Client oder "
                             "einem Editor); bitte jenes Programm schließen und noch einmal sichern.\r\nEs wurde "
                             "nichts gesichert, alle Dateien sind unverändert."),
              std::string::npos)
        << OnlyBox();
    for (const char* f : {"results.txt", "bunker.rst"})
        EXPECT_EQ(wt::ReadBytes(Path(std::string("out/") + f)), std::string("old ") + f + "\r\n") << f;
    EXPECT_EQ(wt::ListingBesideTheLock(Path("out")), listing);
    EXPECT_FALSE(ControlsOf(Form1).CheckBox2->CaptionIsWindowText());
    EXPECT_FALSE(ControlsOf(Form1).CheckBox3->CaptionIsWindowText());

    boxes.Clear();
    Press(ControlsOf(Form1).Button8);
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(wt::ReadBytes(Path("out/bunker.rst")),
              wt::TableBytes(Store().Bunker.Table, Store().Bunker.Figures.Count));
    EXPECT_TRUE(ControlsOf(Form1).CheckBox3->CaptionIsWindowText());
}
#endif

// A save killed while its files are put in place is finished when the
// program starts next, with a plain message.
TEST_F(SaveWholeTest, TheNextStartFinishesAnInterruptedSave)
{
    WriteResults("results.txt", Numbered("txt", 3));
    WriteResults("bunker.rst", Numbered("bunker", 5));
    const std::string newTxt = wt::Bytes(Numbered("bunker", 2));
    std::vector<Result> bunker = Numbered("bunker", 5);
    bunker.erase(bunker.begin(), bunker.begin() + 2);
    for (const Result& r : Numbered("txt", 3))
        bunker.push_back(r);
    const std::string newBunker = wt::Bytes(bunker);
    const std::vector<kalvimo::SaveItem> items = {
        {Path("results.txt"), [&](kalvimo::ByteSink& s) { s.Write(newTxt.data(), newTxt.size()); }},
        {Path("bunker.rst"), [&](kalvimo::ByteSink& s) { s.Write(newBunker.data(), newBunker.size()); }},
    };
    // Killed once results.txt is in place and bunker.rst is not.
    ASSERT_TRUE(SaveKilledBeforePuttingInPlace(items, "bunker.rst"));
    ASSERT_EQ(wt::ReadBytes(Path("results.txt")), newTxt);
    ASSERT_EQ(wt::ReadBytes(Path("bunker.rst")), wt::Bytes(Numbered("bunker", 5)));

    Restart();
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, Kind::Message);
    EXPECT_NE(OnlyBox().find("wurde unterbrochen und ist jetzt zu Ende geführt.\r\nJetzt gesichert: bunker.rst."),
              std::string::npos)
        << OnlyBox();
    EXPECT_EQ(wt::ReadBytes(Path("results.txt")), newTxt);
    EXPECT_EQ(wt::ReadBytes(Path("bunker.rst")), newBunker);
    EXPECT_EQ(wt::Listing(Dir().toStdString()), "bunker.rst results.txt");
}

// With a destination folder of its own, the start looks there and in the
// working folder: an unfinished save in either is dealt with and told.
TEST_F(SaveWholeTest, TheStartLooksInTheDestinationAndTheWorkingFolder)
{
    std::filesystem::create_directory(Path("out"));
    kalvimo::SettingsFileFields fields;
    fields.PosX = "187";
    fields.PosY = "96";
    fields.PanelColor = "12615935";
    fields.BackgroundColor = "13285322";
    fields.DestDir = "out/";
    wt::WriteBytes(Path("mervo.rc"), kalvimo::BuildSettingsFile(fields));
    wt::WriteResults(Path("out/results.txt"), Numbered("txt", 3));
    const std::string newTxt = wt::Bytes(Numbered("new", 2));
    // Killed once the record is in place, before any file is.
    ASSERT_TRUE(SaveKilledBeforePuttingInPlace(
        {{Path("out/results.txt"), [&](kalvimo::ByteSink& s) { s.Write(newTxt.data(), newTxt.size()); }}},
        "results.txt"));
    // A settings write killed half-way in the working folder.
    wt::WriteBytes(Path(".mervo.rc.kalvimo-AbC123"), "Pos-X\r\n");

    Restart();
    ASSERT_EQ(boxes.entries.size(), 2u) << wt::Describe(boxes);
    EXPECT_EQ(wt::Text(boxes.entries[0].text),
              "Die letzte Sicherung in 'out/' wurde unterbrochen und ist jetzt zu Ende geführt.\r\nJetzt gesichert: "
              "results.txt.");
    EXPECT_EQ(wt::Text(boxes.entries[1].text),
              "Eine Sicherung im Arbeitsordner wurde abgebrochen, bevor eine Datei ersetzt war. Ihre unfertigen "
              "Dateien sind entfernt; alle Dateien sind wie vor dieser Sicherung.");
    for (const auto& e : boxes.entries)
        EXPECT_EQ(e.kind, Kind::Message);
    EXPECT_EQ(wt::ReadBytes(Path("out/results.txt")), newTxt);
    EXPECT_EQ(wt::Listing(Path("out")), "kalvimo.lock results.txt"); // the recovery held out/'s lock
    EXPECT_FALSE(wt::Exists(Path(".mervo.rc.kalvimo-AbC123")));
}

// After the upload set builder has poured results.txt into the bunker, the
// two are saved together or not at all.
TEST_F(SaveWholeTest, ResultsTxtAndBunkerPouredTogetherAreSavedTogether)
{
    struct Case {
        const char* name;
        const char* target; // the set is built, or too little is in the bunker
        int unticked;       // 1: results.txt, 2: bunker.rst
        const char* boxToTick;
    };
    const Case cases[] = {
        {"set built, bunker.rst unticked", "2", 2, "bunker.rst"},
        {"set built, results.txt unticked", "2", 1, "results.txt"},
        {"too little in the bunker, bunker.rst unticked", "5000", 2, "bunker.rst"},
        {"too little in the bunker, results.txt unticked", "5000", 1, "results.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        WriteResults("results.txt", Numbered("txt", 3));
        WriteResults("bunker.rst", Numbered("bunker", 25));
        std::filesystem::remove(Path("results.dat"));
        Read();
        Form1->SetTargetText(QString::fromLatin1(c.target));
        Press(ControlsOf(Form1).Btn_genResults);
        boxes.Clear(); // "Zu wenig Daten im Bunker" for the large target
        const std::string txtBefore = wt::ReadBytes(Path("results.txt"));
        const std::string bunkerBefore = wt::ReadBytes(Path("bunker.rst"));
        const std::string enabled = wt::EnabledCommands(*Form1);
        Boxes()[c.unticked]->SetChecked(false);
        Press(ControlsOf(Form1).Button8);

        ASSERT_TRUE(wt::OneErrorBox(boxes));
        EXPECT_NE(OnlyBox().find(std::string("bitte auch \"") + c.boxToTick + "\" ankreuzen"), std::string::npos)
            << OnlyBox();
        EXPECT_NE(OnlyBox().find("Es wurde nichts gesichert"), std::string::npos) << OnlyBox();
        EXPECT_EQ(wt::ReadBytes(Path("results.txt")), txtBefore);
        EXPECT_EQ(wt::ReadBytes(Path("bunker.rst")), bunkerBefore);
        EXPECT_EQ(wt::EnabledCommands(*Form1), enabled);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");

        // Both ticked: saved, and every result is in a file exactly once.
        boxes.Clear();
        Boxes()[c.unticked]->SetChecked(true);
        Press(ControlsOf(Form1).Button8);
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        std::multiset<std::string> all;
        for (const Result& r : Numbered("txt", 3))
            all.insert(r.design);
        for (const Result& r : Numbered("bunker", 25))
            all.insert(r.design);
        EXPECT_EQ(DesignsOnDisk([this](const std::string& n) { return Path(n); }), all);

        // The link has ended: one of them alone may be saved again.
        Boxes()[c.unticked]->SetChecked(false);
        Press(ControlsOf(Form1).Button8);
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }
}

// After the pouring, bunker.rst read again holds its file once more while
// results.txt still holds the set taken from the bunker: writing results.txt
// now would lose the results poured out of it, so that is refused until it
// is read again too.
TEST_F(SaveWholeTest, OneOfThePairReadAgainKeepsTheOtherFromBeingWritten)
{
    WriteResults("results.txt", Numbered("txt", 3));
    WriteResults("bunker.rst", Numbered("bunker", 25));
    Read();
    Form1->SetTargetText(QStringLiteral("2"));
    Press(ControlsOf(Form1).Btn_genResults);
    ASSERT_GT(Store().Txt.Figures.Count, 0);
    ControlsOf(Form1).CheckBox2->SetChecked(false);
    Read(); // bunker.rst only
    boxes.Clear();
    ControlsOf(Form1).CheckBox2->SetChecked(true);
    Press(ControlsOf(Form1).Button8);
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, Kind::Box);
    EXPECT_EQ(OnlyBox().rfind("bunker.rst wurde neu eingelesen, results.txt aber nicht", 0), 0u) << OnlyBox();
    EXPECT_EQ(wt::ReadBytes(Path("results.txt")), wt::Bytes(Numbered("txt", 3)));
    EXPECT_EQ(wt::ReadBytes(Path("bunker.rst")), wt::Bytes(Numbered("bunker", 25)));

    // Read again too, the tables are the files again and may be saved.
    boxes.Clear();
    Read();
    Press(ControlsOf(Form1).Button8);
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(wt::ReadBytes(Path("results.txt")), wt::Bytes(Numbered("txt", 3)));
}

// The client writes its result files while the program runs: a save does
// not replace or delete a file that changed since this run read or wrote it.
TEST_F(SaveWholeTest, AFileChangedOnDiskSinceItWasSeenIsNotOverwritten)
{
    struct Case {
        const char* name;
        const char* file;
        std::function<void()> prepare; // reads (and maybe saves) as the user did
        std::function<void()> change;  // what the client does meanwhile
    };
    const auto readDat = [this] {
        WriteResults("results.dat", Numbered("dat", 5));
        ControlsOf(Form1).CheckBox1->SetChecked(true);
        Read();
        Press(ControlsOf(Form1).Button4);
    };
    const Case cases[] = {
        {"three results appended to results.dat", "results.dat", readDat,
         [this] { Append("results.dat", Numbered("new", 3)); }},
        {"results.dat rewritten with the same size and time", "results.dat", readDat,
         [this] {
             const auto time = std::filesystem::last_write_time(Path("results.dat"));
             std::string bytes = wt::ReadBytes(Path("results.dat"));
             bytes[0] = 'D';
             wt::WriteBytes(Path("results.dat"), bytes);
             std::filesystem::last_write_time(Path("results.dat"), time);
         }},
        {"results.dat appended to after this run saved it", "results.dat",
         [&, this] {
             readDat();
             Press(ControlsOf(Form1).Button8);
             ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
         },
         [this] { Append("results.dat", Numbered("new", 3)); }},
        {"results.txt emptied after an upload", "results.txt",
         [this] {
             WriteResults("results.txt", Numbered("txt", 3));
             WriteResults("bunker.rst", Numbered("bunker", 25));
             Read();
             Press(ControlsOf(Form1).Button5);
         },
         [this] { wt::WriteBytes(Path("results.txt"), ""); }},
        {"results.txt created where none was when reading", "results.txt",
         [this] {
             WriteResults("bunker.rst", Numbered("bunker", 25));
             Read(); // results.txt ticked and missing
             Form1->SetTargetText(QStringLiteral("2"));
             Press(ControlsOf(Form1).Btn_genResults);
             ASSERT_GT(Store().Txt.Figures.Count, 0);
         },
         [this] { WriteResults("results.txt", Numbered("new", 2)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        for (const char* f : {"results.dat", "results.txt", "bunker.rst"})
            std::filesystem::remove(Path(f));
        c.prepare();
        c.change();
        const std::string changed = wt::ReadBytes(Path(c.file));
        const std::string listing = wt::Listing(Dir().toStdString());
        boxes.Clear();
        Press(ControlsOf(Form1).Button8);

        ASSERT_TRUE(wt::OneErrorBox(boxes));
        EXPECT_NE(OnlyBox().find(std::string("Die Datei '") + c.file + "' wurde geändert"), std::string::npos)
            << OnlyBox();
        EXPECT_NE(OnlyBox().find("(\"Daten lesen\")"), std::string::npos) << OnlyBox();
        EXPECT_EQ(wt::ReadBytes(Path(c.file)), changed);
        EXPECT_EQ(wt::Listing(Dir().toStdString()), listing);
        EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");
        EXPECT_TRUE(ControlsOf(Form1).Button1->isEnabled());
        EXPECT_TRUE(ControlsOf(Form1).Button8->isEnabled());

        // Read again, the save goes through and keeps what the client wrote.
        boxes.Clear();
        Read();
        Press(ControlsOf(Form1).Button8);
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        if (changed.find("new 1") != std::string::npos) {
            EXPECT_NE(wt::ReadBytes(Path(c.file)).find("new 1"), std::string::npos);
        }
    }
}

} // namespace
