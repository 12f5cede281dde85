// Where the files are: the options window's folder fields show the folders
// in effect, so that OK without touching them keeps them, and the tooltips
// of "Daten lesen" and "Daten sichern" name the folders they use.
#include <QDir>

#include "app/Unit2.h"
#include "core/settings/settings_file.h"
#include "window_test_support.h"

namespace {

class FoldersTest : public AppTest {
protected:
    // A fresh program whose mervo.rc holds these folders.
    void StartWithFolders(const std::string& source, const std::string& dest)
    {
        program.reset();
        kalvimo::SettingsFileFields f;
        f.PosX = "187";
        f.PosY = "96";
        f.StyleIndex = 1;
        f.PanelColor = "12615935";
        f.BackgroundColor = "13285322";
        f.SourceDir = source;
        f.DestDir = dest;
        wt::WriteBytes(Path("mervo.rc"), kalvimo::BuildSettingsFile(f));
        Start();
        ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }

    static std::string Working() { return wt::Text(QDir::toNativeSeparators(QDir::currentPath())); }
};

TEST_F(FoldersTest, FolderFieldsShowTheFoldersInEffectAndOkKeepsThem)
{
    struct Case {
        std::string source, dest;
        std::string sourceField, destField; // empty: the working folder
        std::string sourceAfterOk, destAfterOk;
    };
    const Case cases[] = {
        // A folder from a Linux mervo.rc ("/data/in/") takes Windows' "\\"
        // at OK there.
        {"/data/in/", "/data/out/", "/data/in", "/data/out", "/data/in" + wt::kSep, "/data/out" + wt::kSep},
        {"", "/data/out/", "", "/data/out", "", "/data/out" + wt::kSep},
        {"relative", "", "relative", "", "relative" + wt::kSep, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " | " + c.dest);
        StartWithFolders(c.source, c.dest);
        EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit1->Text()), c.sourceField.empty() ? Working() : c.sourceField);
        EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit2->Text()), c.destField.empty() ? Working() : c.destField);
        Form2->Open();
        ControlsOf(Form2).BitBtn1->click();
        ASSERT_TRUE(Form2->isHidden()) << wt::Describe(boxes);
        // The working folder, where none was set, is now set by name.
        EXPECT_EQ(Form1->Run().Settings.SourceDir, c.sourceAfterOk.empty() ? Working() + wt::kSep : c.sourceAfterOk);
        EXPECT_EQ(Form1->Run().Settings.DestDir, c.destAfterOk.empty() ? Working() + wt::kSep : c.destAfterOk);
    }
}

TEST_F(FoldersTest, ReadAndSaveButtonsNameTheFoldersInEffect)
{
    StartWithFolders("", "/data/out/");
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Button1->toolTip()), "Liest aus " + Working());
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Button8->toolTip()), "Sichert nach /data/out/");

    // OK with new folders: the tooltips follow.
    Form2->Open();
    ControlsOf(Form2).Edit1->SetText(QStringLiteral("/srv/in"));
    ControlsOf(Form2).Edit2->SetText(QStringLiteral("/srv/out"));
    ControlsOf(Form2).BitBtn1->click();
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Button1->toolTip()), "Liest aus /srv/in" + wt::kSep);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Button8->toolTip()), "Sichert nach /srv/out" + wt::kSep);
}

// "dest" written by hand for "dest/": the folder gets its separator when
// mervo.rc is read, the save goes into it (not to "destresults.dat" beside
// it), and the exit writes the value back as it is held.
TEST_F(FoldersTest, AFolderWrittenWithoutItsSeparatorGetsIt)
{
    std::filesystem::create_directory(Path("dest"));
    StartWithFolders("", "dest");
    EXPECT_EQ(Form1->Run().Settings.DestDir, "dest" + wt::kSep);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Button8->toolTip()), "Sichert nach dest" + wt::kSep);

    wt::WriteResults(Path("results.dat"), {{"d1", wt::Score(12.0, 50)}});
    ControlsOf(Form1).CheckBox1->SetChecked(true);
    ControlsOf(Form1).CheckBox2->SetChecked(false);
    ControlsOf(Form1).CheckBox3->SetChecked(false);
    ControlsOf(Form1).Button1->click();
    ControlsOf(Form1).Button8->click();
    ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(wt::ReadBytes(Path("dest/results.dat")), wt::ReadBytes(Path("results.dat")));
    EXPECT_EQ(wt::Listing(Dir().toStdString()), "dest mervo.rc results.dat");

    Form1->close();
    EXPECT_EQ(wt::CrLfLines(wt::ReadBytes(Path("mervo.rc"))).at(19), "dest" + wt::kSep);
}

TEST_F(FoldersTest, AReadThatFindsNoneOfTheTickedFilesSaysSo)
{
    StartWithFolders(Path("") + "elsewhere/", "");
    wt::WriteResults(Path("results.txt"), {{"here", wt::Score(1.0, 10)}}); // not in the source folder
    ControlsOf(Form1).CheckBox1->SetChecked(true);
    ControlsOf(Form1).CheckBox3->SetChecked(false);
    ControlsOf(Form1).Button1->click();
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, tk::RecordingDialogs::Kind::Message);
    EXPECT_EQ(wt::Text(boxes.entries[0].text),
              "Keine der ausgewählten Dateien (results.dat, results.txt) gefunden in " + Path("") + "elsewhere/.");
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label13), "0");
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");

    // One ticked file found is a read like any other, without the message.
    std::filesystem::create_directory(Path("elsewhere"));
    wt::WriteResults(Path("elsewhere/results.txt"), {{"there", wt::Score(1.0, 10)}});
    boxes.Clear();
    ControlsOf(Form1).Button1->click();
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label13), "1");
}

} // namespace
