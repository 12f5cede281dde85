// Ways out of the program and out of a changed table: a close asked for
// while a command runs, an exit that cannot write mervo.rc, tables with
// unsaved changes dropped by "X" or replaced by "Daten lesen", and option
// fields that hold no valid number.
#include <QFile>

#include "app/Unit2.h"
#include "app/Unit3.h"
#include "toolkit/application.h"
#include "window_test_support.h"

namespace {

using Kind = tk::RecordingDialogs::Kind;

const std::vector<wt::Result> kTxt = {
    {"t1", wt::Score(12.5, 11)}, {"t2", wt::Score(11.5, 32)}, {"t3", wt::Score(10.5, 23)}};
const std::vector<wt::Result> kBunker = {{"b1", wt::Score(9.5, 5)}, {"b2", wt::Score(13.5, 45)}};

class ExitPathsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Form1->show();
        QObject::connect(Form1, &TForm1::Closed, [this] { closed = true; });
    }

    // results.txt and bunker.rst read, then ranked by points: both captions red.
    void ReadAndRank()
    {
        WriteResults("results.txt", kTxt);
        WriteResults("bunker.rst", kBunker);
        Read();
        Press(ControlsOf(Form1).Button5);
        ASSERT_FALSE(ControlsOf(Form1).CheckBox2->CaptionIsWindowText());
        ASSERT_FALSE(ControlsOf(Form1).CheckBox3->CaptionIsWindowText());
        boxes.Clear();
    }

    // What a dropped or replaced table would change, as one text.
    std::string TablesState()
    {
        kalvimo::ResultStore& s = Store();
        return std::to_string(s.Txt.Figures.Count) + "/" + std::to_string(s.Bunker.Figures.Count) + " " +
               wt::TableBytes(s.Txt.Table, s.Txt.Figures.Count) +
               wt::TableBytes(s.Bunker.Table, s.Bunker.Figures.Count) +
               (ControlsOf(Form1).CheckBox2->CaptionIsWindowText() ? "txt:plain " : "txt:red ") +
               (ControlsOf(Form1).CheckBox3->CaptionIsWindowText() ? "bunker:plain " : "bunker:red ") +
               (ControlsOf(Form1).Label24->isHidden() ? "" : "txt-ranked ") +
               (ControlsOf(Form1).Label26->isHidden() ? "" : "bunker-ranked ") + wt::EnabledCommands(*Form1);
    }

    bool closed = false;
};

// A close asked for while a command runs waits for its end; the command then
// fails, its error is shown, and the close does not happen. Asked again
// afterwards, the close goes ahead.
TEST_F(ExitPathsTest, ACloseDuringACommandThatFailsShowsTheErrorAndDoesNotHappen)
{
    // More lines than results.txt's table holds: the reader warns about the
    // size (a box the test answers) and then refuses the file.
    std::string lines;
    for (int k = 0; k < 500002; ++k)
        lines += "x\r\n";
    wt::WriteBytes(Path("results.txt"), lines);

    struct Case {
        const char* how;
        void (*ask)(TForm1&);
    };
    const Case cases[] = {
        {"X", [](TForm1& f) { ControlsOf(f).Button3->click(); }},
        {"system close", [](TForm1& f) { f.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        boxes.Clear();
        bool writtenDuring = true;
        boxes.OnNextBox([&] {
            c.ask(*Form1);
            writtenDuring = wt::Exists(Path("mervo.rc"));
        });
        Read();
        EXPECT_FALSE(writtenDuring);
        ASSERT_EQ(boxes.entries.size(), 2u) << wt::Describe(boxes);
        EXPECT_EQ(wt::Text(boxes.entries[0].text), "Achtung: results.dat ist zu groß\r\nSource anpassen!");
        EXPECT_EQ(boxes.entries[1].kind, Kind::ErrorReport);
        EXPECT_FALSE(closed);
        EXPECT_TRUE(Form1->isVisible());
        EXPECT_FALSE(wt::Exists(Path("mervo.rc")));
        EXPECT_TRUE(ControlsOf(Form1).Button1->isEnabled());
    }

    Press(ControlsOf(Form1).Button3);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(wt::Exists(Path("mervo.rc")));
}

// mervo.rc cannot be written: the error is reported, the old entry stays as
// it was, and the user is asked whether to end anyway. "Ja" ends without the
// file, "Nein" keeps the window open; once the obstacle is gone, "X" writes.
TEST_F(ExitPathsTest, AnExitThatCannotWriteMervoRcAsksWhetherToEndAnyway)
{
    struct Obstacle {
        const char* name;
        void (*make)(const std::string& path);
        bool (*intact)(const std::string& path);
    };
    const Obstacle obstacles[] = {
        {"folder named mervo.rc", [](const std::string& p) { std::filesystem::create_directory(p); },
         [](const std::string& p) { return std::filesystem::is_directory(p) && std::filesystem::is_empty(p); }},
#if !defined(_WIN32) // MinGW's std::filesystem makes no symbolic links
        {"dangling link into a missing folder",
         [](const std::string& p) { std::filesystem::create_symlink("missing/mervo.rc", p); },
         [](const std::string& p) {
             return std::filesystem::is_symlink(p) && std::filesystem::read_symlink(p) == "missing/mervo.rc" &&
                    !std::filesystem::exists("missing");
         }},
#endif
    };
    for (const Obstacle& o : obstacles) {
        for (const bool endAnyway : {false, true}) {
            SCOPED_TRACE(std::string(o.name) + (endAnyway ? ", Ja" : ", Nein"));
            Restart();
            Form1->show();
            closed = false;
            QObject::connect(Form1, &TForm1::Closed, [this] { closed = true; });
            const std::string rc = Path("mervo.rc");
            o.make(rc);

            boxes.QueueAnswer(endAnyway);
            Form1->close();
            ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
            EXPECT_EQ(boxes.entries[0].kind, Kind::ErrorReport);
            ASSERT_EQ(boxes.questions.size(), 1u);
            EXPECT_EQ(wt::Text(boxes.questions[0].caption), "Kalvimo");
            EXPECT_EQ(boxes.questions[0].owner, Form1);
            EXPECT_NE(wt::Text(boxes.questions[0].text).find("mervo.rc konnte nicht geschrieben werden"),
                      std::string::npos);
            EXPECT_EQ(closed, endAnyway);
            EXPECT_EQ(Form1->isVisible(), !endAnyway);
            EXPECT_TRUE(o.intact(rc));

            std::filesystem::remove(rc);
            if (!endAnyway) {
                boxes.Clear();
                Form1->close();
                EXPECT_TRUE(closed);
                EXPECT_TRUE(boxes.questions.empty());
                EXPECT_TRUE(std::filesystem::is_regular_file(rc));
                std::filesystem::remove(rc);
            }
        }
    }
}

// "X" over changed tables asks first, naming them; "Nein" leaves everything
// as it was and writes nothing, "Ja" ends. Without changes nothing is asked.
TEST_F(ExitPathsTest, XAsksBeforeDroppingChangedTables)
{
    ReadAndRank();
    ControlsOf(Form1).CheckBox3->SetChecked(false); // an unticked row's changes are lost all the same
    const std::string before = TablesState();

    boxes.QueueAnswer(false);
    Press(ControlsOf(Form1).Button3);
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_EQ(wt::Text(boxes.questions[0].text), "Nicht gesicherte Änderungen in results.txt, bunker.rst.\r\n"
                                                 "Beim Beenden gehen sie verloren. Trotzdem beenden?");
    EXPECT_EQ(wt::Text(boxes.questions[0].caption), "Kalvimo");
    EXPECT_FALSE(closed);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_FALSE(wt::Exists(Path("mervo.rc")));
    EXPECT_EQ(TablesState(), before);
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);

    boxes.QueueAnswer(true);
    Press(ControlsOf(Form1).Button3);
    EXPECT_EQ(boxes.questions.size(), 2u);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(wt::Exists(Path("mervo.rc")));
}

TEST_F(ExitPathsTest, NothingIsAskedWhenNoTableHoldsChanges)
{
    for (const char* name : {"nothing read", "read only", "ranked, then saved"}) {
        SCOPED_TRACE(name);
        Restart();
        closed = false;
        QObject::connect(Form1, &TForm1::Closed, [this] { closed = true; });
        if (std::string(name) == "read only") {
            WriteResults("results.txt", kTxt);
            Read();
        } else if (std::string(name) == "ranked, then saved") {
            ReadAndRank();
            Press(ControlsOf(Form1).Button8);
        }
        boxes.QueueAnswer(false); // would keep the window open if anything asked
        Press(ControlsOf(Form1).Button3);
        EXPECT_TRUE(boxes.questions.empty()) << wt::Text(boxes.questions.front().text);
        EXPECT_TRUE(closed);
        std::filesystem::remove(Path("mervo.rc"));
        boxes.Clear();
    }
}

// "Daten lesen" asks before it replaces changed tables, naming only the rows
// it would replace: ticked, with a file to read. "Nein" leaves everything
// as it was; "Ja" reads.
TEST_F(ExitPathsTest, DatenLesenAsksBeforeReplacingChangedTables)
{
    struct Case {
        const char* name;
        bool txtTicked, bunkerTicked, txtFilePresent;
        const char* named; // empty: no question
    };
    const Case cases[] = {
        {"both ticked", true, true, true, "results.txt, bunker.rst"},
        {"bunker.rst unticked", true, false, true, "results.txt"},
        {"results.txt gone from the folder", true, true, false, "bunker.rst"},
        {"both unticked", false, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Form1->show();
        ReadAndRank();
        ControlsOf(Form1).CheckBox2->SetChecked(c.txtTicked);
        ControlsOf(Form1).CheckBox3->SetChecked(c.bunkerTicked);
        if (!c.txtFilePresent)
            std::filesystem::remove(Path("results.txt"));
        const std::string before = TablesState();

        if (*c.named)
            boxes.QueueAnswer(false);
        Read();
        if (*c.named) {
            ASSERT_EQ(boxes.questions.size(), 1u);
            EXPECT_EQ(wt::Text(boxes.questions[0].text),
                      std::string("Nicht gesicherte Änderungen in ") + c.named +
                          ".\r\nDaten lesen ersetzt sie durch die Dateien. Trotzdem lesen?");
            EXPECT_EQ(boxes.questions[0].owner, Form1);
            EXPECT_EQ(TablesState(), before);
        } else {
            EXPECT_TRUE(boxes.questions.empty());
        }
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }

    // "Ja" reads the file anew over the changed table.
    Restart();
    ReadAndRank();
    boxes.QueueAnswer(true);
    Read();
    EXPECT_EQ(boxes.questions.size(), 1u);
    EXPECT_TRUE(ControlsOf(Form1).CheckBox2->CaptionIsWindowText());
    EXPECT_TRUE(ControlsOf(Form1).Label24->isHidden());
    EXPECT_EQ(wt::Designs(Store().Txt.Table, Store().Txt.Figures.Count), (std::vector<std::string>{"t1", "t2", "t3"}));
}

// An options field without a valid number never reaches mervo.rc: leaving
// the window says which value is kept, the exit writes that value, and the
// next start reads the whole file back, reconciliation figures included.
TEST_F(ExitPathsTest, AnOptionsFieldWithoutANumberKeepsTheValueInEffect)
{
    struct Field {
        tk::Edit* Form2Controls::*edit;
        const char* name;
        const char* text;
        int line;         // value line in mervo.rc
        const char* kept; // the value in effect
    };
    const Field fields[] = {
        {&Form2Controls::Edit3, "Fenster-Position X", "", 2, "187"},
        {&Form2Controls::Edit4, "Fenster-Position Y", "99999999999", 5, "96"},
        {&Form2Controls::Edit5, "Farbauswahl Panel", "$", 11, "12615935"},
        {&Form2Controls::Edit6, "Farbauswahl BG", "", 14, "13285322"},
    };
    struct Leave {
        const char* how;
        void (*leave)(TForm2&);
        bool positions; // OK refuses a bad position with the conversion error instead
    };
    const Leave leaves[] = {
        {"OK", [](TForm2& f) { ControlsOf(f).BitBtn1->click(); }, false},
        {"Abbrechen", [](TForm2& f) { ControlsOf(f).BitBtn2->click(); }, true},
        {"X", [](TForm2& f) { ControlsOf(f).Button3->click(); }, true},
    };
    for (const Field& field : fields) {
        for (const Leave& leave : leaves) {
            if (field.line < 10 && !leave.positions)
                continue;
            {
                const char* text = field.text;
                SCOPED_TRACE(std::string(field.name) + " '" + text + "' " + leave.how);
                Restart();
                Form1->Run().Settings.ServerPoints = 2507; // as the calculator sets them
                Form1->Run().Settings.ExternResults = 12;
                Form2->Open();
                (ControlsOf(Form2).*field.edit)->SetText(QString::fromUtf8(text));
                leave.leave(*Form2);
                EXPECT_TRUE(Form2->isHidden());
                ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
                EXPECT_EQ(boxes.entries[0].kind, Kind::Message);
                EXPECT_EQ(wt::Text(boxes.entries[0].text), std::string(field.name) + ": '" + text +
                                                               "' ist keine gültige Zahl, in mervo.rc wird " +
                                                               field.kept + " gespeichert.");
                Form1->close();
                const std::string rc = wt::ReadBytes(Path("mervo.rc"));
                size_t at = 0;
                for (int k = 1; k < field.line; ++k)
                    at = rc.find("\r\n", at) + 2;
                EXPECT_EQ(rc.substr(at, rc.find("\r\n", at) - at), field.kept);

                Restart();
                EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
                EXPECT_EQ(Form1->Run().Settings.ServerPoints, 2507);
                EXPECT_EQ(Form1->Run().Settings.ExternResults, 12);
                std::filesystem::remove(Path("mervo.rc"));
            }
        }
    }
}

// Several fields at once are told in one message, a line each; valid texts,
// "$" numbers among them, go into the file as typed without a word.
TEST_F(ExitPathsTest, OneMessageNamesEveryFieldKeptAndValidTextsPassAsTyped)
{
    Form2->Open();
    ControlsOf(Form2).Edit3->SetText(QString());
    ControlsOf(Form2).Edit4->SetText(QStringLiteral("0120"));
    ControlsOf(Form2).Edit5->SetText(QStringLiteral("$FF"));
    ControlsOf(Form2).Edit6->SetText(QStringLiteral("$"));
    ControlsOf(Form2).Button3->click();
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(wt::Text(boxes.entries[0].text),
              "Fenster-Position X: '' ist keine gültige Zahl, in mervo.rc wird 187 gespeichert.\r\n"
              "Farbauswahl BG: '$' ist keine gültige Zahl, in mervo.rc wird 13285322 gespeichert.");
    Form1->close();
    const std::string rc = wt::ReadBytes(Path("mervo.rc"));
    EXPECT_NE(rc.find("Pos-X\r\n187\r\n\r\nPos-Y\r\n0120\r\n"), std::string::npos) << rc;
    EXPECT_NE(rc.find("Panel-Color\r\n$FF\r\n\r\nBackGround-Color\r\n13285322\r\n"), std::string::npos) << rc;

    // Ending the program with the options window open tells it as well
    // (the panel colour in effect is now the "$FF" just written).
    Restart();
    Form2->Open();
    ControlsOf(Form2).Edit5->SetText(QStringLiteral("$"));
    Form1->close();
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(wt::Text(boxes.entries[0].text),
              "Farbauswahl Panel: '$' ist keine gültige Zahl, in mervo.rc wird 255 gespeichert.");

    // Fields that are all valid say nothing on leaving.
    Restart();
    boxes.Clear();
    Form2->Open();
    ControlsOf(Form2).Edit3->SetText(QStringLiteral("5"));
    ControlsOf(Form2).Edit6->SetText(QStringLiteral("$ABCDEF"));
    ControlsOf(Form2).BitBtn2->click();
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
}

} // namespace
