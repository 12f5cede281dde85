// The "…" buttons of the options window: a folder chooser, opened on the
// folder in effect, puts the folder picked into its field; OK with a folder
// that does not exist asks whether to keep it, and "Nein" keeps the window
// open with nothing taken over.
#include <QDir>

#include "app/Unit2.h"
#include "app/look.h"
#include "core/settings/styles.h"
#include "window_test_support.h"

namespace {

using Kind = tk::RecordingDialogs::Kind;

class FolderChooserTest : public WindowTest {
protected:
    // A folder below the working folder, made on disk; its path as a field shows it.
    QString MadeFolder(const std::string& name)
    {
        // A UTF-8 name (umlauts) through the program's path helper: a narrow
        // string would be read in the ANSI code page on Windows.
        std::filesystem::create_directories(kalvimo::platform::PathOf(Path(name)));
        return QDir::toNativeSeparators(tk::Q(Path(name)));
    }
    // A folder below the working folder that does not exist.
    QString MissingFolder(const std::string& name) { return QDir::toNativeSeparators(tk::Q(Path(name))); }

    static std::string Folder(const QString& field) { return tk::S(field) + wt::kSep; }
};

struct Chooser {
    const char* what;
    tk::Button* Form2Controls::*button;
    tk::Edit* Form2Controls::*field;
    const char* caption;
    std::string kalvimo::SettingsValues::*folder;
};
const Chooser kChoosers[] = {
    {"source", &Form2Controls::Button1, &Form2Controls::Edit1, "Quellordner wählen",
     &kalvimo::SettingsValues::SourceDir},
    {"destination", &Form2Controls::Button2, &Form2Controls::Edit2, "Zielordner wählen",
     &kalvimo::SettingsValues::DestDir},
};

TEST_F(FolderChooserTest, EachButtonStandsBesideItsFieldAndComesNextWithTab)
{
    for (const Chooser& c : kChoosers) {
        SCOPED_TRACE(c.what);
        const tk::Edit* field = ControlsOf(Form2).*c.field;
        const tk::Button* button = ControlsOf(Form2).*c.button;
        EXPECT_EQ(wt::Text(button->text()), "…");
        EXPECT_EQ(button->parentWidget(), ControlsOf(Form2).GroupBox1);
        // On the field's line, right of it, inside the group's frame.
        EXPECT_GT(button->x(), field->geometry().right());
        EXPECT_LE(button->geometry().right(), ControlsOf(Form2).GroupBox1->width() - 8);
        EXPECT_GE(button->y(), field->y());
        EXPECT_LE(button->geometry().bottom(), field->geometry().bottom() + 1);
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
        EXPECT_EQ(field->nextInFocusChain(), button);
    }
}

TEST_F(FolderChooserTest, TheChooserOpensOnTheFolderInEffectAndPutsThePickIntoTheField)
{
    for (const Chooser& c : kChoosers) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        Form2->Open();
        tk::Edit* field = ControlsOf(Form2).*c.field;
        // The field shows the folder in effect: the working folder.
        const QString shown = field->Text();
        ASSERT_EQ(tk::S(shown), tk::S(QDir::toNativeSeparators(QDir::currentPath())));
        const std::string before = Form1->Run().Settings.*c.folder;
        const QString picked = MadeFolder(std::string("gewählt ") + c.what);
        boxes.QueueFolder(picked);
        (ControlsOf(Form2).*c.button)->click();

        ASSERT_EQ(boxes.folderRequests.size(), 1u) << wt::Describe(boxes);
        EXPECT_EQ(wt::Text(boxes.folderRequests[0].caption), c.caption);
        EXPECT_EQ(tk::S(boxes.folderRequests[0].start), tk::S(shown));
        EXPECT_EQ(boxes.folderRequests[0].owner, Form2);
        EXPECT_EQ(tk::S(field->Text()), tk::S(picked));
        // Taken over only by OK, with its separator.
        EXPECT_EQ(Form1->Run().Settings.*c.folder, before);
        ControlsOf(Form2).BitBtn1->click();
        EXPECT_TRUE(Form2->isHidden());
        EXPECT_EQ(Form1->Run().Settings.*c.folder, Folder(picked));
        EXPECT_TRUE(boxes.questions.empty()) << wt::Text(boxes.questions.front().text);
    }
}

TEST_F(FolderChooserTest, ATypedFolderThatIsThereIsWhereTheChooserOpensAnyOtherTextOpensTheOneInEffect)
{
    for (const Chooser& c : kChoosers) {
        SCOPED_TRACE(c.what);
        const QString inEffect = MadeFolder(std::string("in effect ") + c.what);
        const QString typed = MadeFolder(std::string("typed ") + c.what);
        Form2->Open();
        (ControlsOf(Form2).*c.field)->SetText(inEffect);
        ControlsOf(Form2).BitBtn1->click();
        ASSERT_EQ(Form1->Run().Settings.*c.folder, Folder(inEffect));

        struct Case {
            QString text;
            QString start;
        };
        for (const Case& k :
             {Case{typed, typed}, Case{MissingFolder("nirgends"), inEffect}, Case{QStringLiteral("  "), inEffect}}) {
            SCOPED_TRACE(tk::S(k.text));
            boxes.Clear();
            Form2->Open();
            (ControlsOf(Form2).*c.field)->SetText(k.text);
            (ControlsOf(Form2).*c.button)->click(); // nothing queued: cancelled
            ASSERT_EQ(boxes.folderRequests.size(), 1u);
            EXPECT_EQ(tk::S(boxes.folderRequests[0].start), tk::S(k.start));
            // Cancelled, the field keeps what was typed.
            EXPECT_EQ(tk::S((ControlsOf(Form2).*c.field)->Text()), tk::S(k.text));
            ControlsOf(Form2).BitBtn2->click();
        }
    }
}

TEST_F(FolderChooserTest, OkWithAFolderThatDoesNotExistAsksWhetherToKeepIt)
{
    struct Case {
        const char* what;
        bool sourceThere, destThere;
        std::vector<bool> answers;
        size_t questions; // asked, in the order source, destination
        bool takenOver;   // the folders, the style and the window closed
    };
    const Case cases[] = {
        {"both there", true, true, {}, 0, true},
        {"source missing, Ja", false, true, {true}, 1, true},
        {"source missing, Nein", false, true, {false}, 1, false},
        {"destination missing, Ja", true, false, {true}, 1, true},
        {"destination missing, Nein", true, false, {false}, 1, false},
        {"both missing, Ja Ja", false, false, {true, true}, 2, true},
        {"both missing, Ja Nein", false, false, {true, false}, 2, false},
        {"both missing, Nein", false, false, {false}, 1, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(++n);
        const QString source = c.sourceThere ? MadeFolder("quelle " + tag) : MissingFolder("keine quelle " + tag);
        const QString dest = c.destThere ? MadeFolder("ziel " + tag) : MissingFolder("kein ziel " + tag);
        const kalvimo::SettingsValues before = Form1->Run().Settings;
        boxes.Clear();
        Form2->Open();
        ControlsOf(Form2).Edit1->SetText(source);
        ControlsOf(Form2).Edit2->SetText(dest);
        ControlsOf(Form2).RadioGroup1->SetItemIndex(0);
        for (bool a : c.answers)
            boxes.QueueAnswer(a);
        ControlsOf(Form2).BitBtn1->click();

        ASSERT_EQ(boxes.questions.size(), c.questions);
        std::vector<std::string> asked;
        if (!c.sourceThere)
            asked.push_back("Den Quellordner " + tk::S(source) + " gibt es nicht.\r\nTrotzdem übernehmen?");
        if (!c.destThere && (c.sourceThere || c.answers.front()))
            asked.push_back("Den Zielordner " + tk::S(dest) + " gibt es nicht.\r\nTrotzdem übernehmen?");
        for (size_t k = 0; k < c.questions; ++k) {
            EXPECT_EQ(wt::Text(boxes.questions[k].text), asked.at(k));
            EXPECT_EQ(wt::Text(boxes.questions[k].caption), "Kalvimo");
            EXPECT_EQ(boxes.questions[k].owner, Form2);
        }
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        EXPECT_EQ(Form2->isHidden(), c.takenOver);
        if (c.takenOver) {
            EXPECT_EQ(Form1->Run().Settings.SourceDir, Folder(source));
            EXPECT_EQ(Form1->Run().Settings.DestDir, Folder(dest));
            EXPECT_EQ(Form1->Run().Settings.StyleIndex, 0);
            EXPECT_EQ(Form1->GetBorderStyle(), tk::BorderStyle::Single);
        } else {
            // Nothing taken over; the fields keep what the user chose, and
            // the one asked about last has the focus.
            EXPECT_EQ(Form1->Run().Settings.SourceDir, before.SourceDir);
            EXPECT_EQ(Form1->Run().Settings.DestDir, before.DestDir);
            EXPECT_EQ(Form1->Run().Settings.StyleIndex, before.StyleIndex);
            EXPECT_EQ(tk::S(ControlsOf(Form2).Edit1->Text()), tk::S(source));
            EXPECT_EQ(Form2->focusWidget(),
                      c.questions == 2 || c.sourceThere ? ControlsOf(Form2).Edit2 : ControlsOf(Form2).Edit1);
            ControlsOf(Form2).BitBtn2->click();
        }
        // The next case starts from style 1 again.
        Form1->ApplyLook(LookOf(kalvimo::kStyle1Row));
        Form1->Run().Settings.StyleIndex = 1;
    }
}

} // namespace
