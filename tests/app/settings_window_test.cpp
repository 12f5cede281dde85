// The main window and mervo.rc: what start-up takes from the file and shows,
// the style it applies, and what the exit writes when it cannot write.
#include <QDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Unit3.h"
#include "app_fixture.h"
#include "window_test_support.h"

namespace {

using Kind = tk::RecordingDialogs::Kind;

// The 33 lines of a settings file with the given value lines.
std::string SettingsFile(const std::vector<std::string>& values) { return wt::SettingsFileBytes(values); }

std::vector<std::string> Lines(const std::string& bytes) { return wt::CrLfLines(bytes); }

class SettingsWindowTest : public AppTest {
protected:
    void BeforeStart() override
    {
        if (!settings.empty())
            wt::WriteBytes(Path("mervo.rc"), settings);
    }
    void StartWith(const std::string& bytes)
    {
        settings = bytes;
        wt::WriteBytes(Path("mervo.rc"), settings);
        Start();
    }
    std::string settings;
};

const std::vector<std::string> kGood = {"100",        "50", "0",   "$FF", "8421504", "/data/in/",
                                        "/data/out/", "12", "3,5", "100", "250,7"};

TEST_F(SettingsWindowTest, StartUpPlacesTheWindowAndAppliesStyle0)
{
    StartWith(SettingsFile(kGood));
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(Form1->Left(), 100);
    EXPECT_EQ(Form1->Top(), 50);
    EXPECT_EQ(Form1->GetBorderStyle(), tk::BorderStyle::Single);
    EXPECT_EQ(Form1->Color(), 13160660);
    for (tk::Panel* p : {ControlsOf(Form1).Panel1, ControlsOf(Form1).Panel2, ControlsOf(Form1).Panel3})
        EXPECT_EQ(p->Color(), 13160660);
    EXPECT_TRUE(ControlsOf(Form1).Button3->isHidden());
    EXPECT_TRUE(ControlsOf(Form1).Button6->isHidden());
    EXPECT_EQ(Form1->Width(), 433);
    EXPECT_EQ(Form1->Height(), 308);
    EXPECT_EQ(Form1->Run().Settings.StyleIndex, 0);
    EXPECT_EQ(Form1->Run().Settings.PanelColor, 255);
    EXPECT_EQ(Form1->Run().Settings.SourceDir, "/data/in/");
    EXPECT_EQ(Form1->Run().Settings.DestDir, "/data/out/");
    EXPECT_EQ(Form1->Run().Settings.ExternPoints, 35);
    EXPECT_EQ(Form1->Run().Settings.ServerPoints, 2507);
}

TEST_F(SettingsWindowTest, Style2TakesTheCustomColoursAndStyle7NoStyle)
{
    std::vector<std::string> v = kGood;
    v[2] = "2";
    StartWith(SettingsFile(v));
    EXPECT_EQ(Form1->GetBorderStyle(), tk::BorderStyle::None);
    EXPECT_EQ(Form1->Color(), 8421504);
    EXPECT_EQ(ControlsOf(Form1).Panel3->Color(), 255);
    EXPECT_FALSE(ControlsOf(Form1).Button3->isHidden());
    program.reset();

    v[2] = "7";
    StartWith(SettingsFile(v));
    EXPECT_EQ(Form1->Run().Settings.StyleIndex, 7);
    EXPECT_EQ(Form1->Color(), 13285322);
    EXPECT_EQ(ControlsOf(Form1).Panel2->Color(), 12615935);
    EXPECT_EQ(Form1->Width(), 425);
}

TEST_F(SettingsWindowTest, AShortFileIsDeletedAndReportedInAPlainBox)
{
    std::string bytes = SettingsFile(kGood);
    bytes.resize(bytes.size() - 2); // the last, empty line cut off: 32 lines
    StartWith(bytes);
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, Kind::Message);
    EXPECT_EQ(wt::Text(boxes.entries[0].text), "mervo.rc ist ungültig, und wird auf Standard zurückgesetzt");
    EXPECT_FALSE(wt::Exists(Path("mervo.rc")));
    EXPECT_EQ(Form1->Left(), 187);
    EXPECT_EQ(Form1->Run().Settings.StyleIndex, 1);
    EXPECT_EQ(Form1->GetBorderStyle(), tk::BorderStyle::None);
}

TEST_F(SettingsWindowTest, ABadValueLineShowsTheFehlerBoxAndKeepsWhatWasTakenBefore)
{
    std::vector<std::string> v = kGood;
    v[7] = "zwölf"; // line 23
    StartWith(SettingsFile(v));
    ASSERT_TRUE(wt::OneErrorBox(boxes));
    const auto& box = boxes.entries[0];
    EXPECT_EQ(box.owner, Form1);
    EXPECT_EQ(wt::Text(box.text), "EConvertError\r\n'zwölf' ist kein gültiger Integerwert\r\n\r\n"
                                  "mervo.rc ist ungültig, Optionen werden zurückgesetzt");
    EXPECT_EQ(Form1->Left(), 100);
    EXPECT_EQ(Form1->Run().Settings.SourceDir, "/data/in/");
    EXPECT_EQ(Form1->Run().Settings.StyleIndex, 1);
    EXPECT_EQ(Form1->Run().Settings.PanelColor, 12615935);
    // Style 1 is the initial look: no border although the file said style 0.
    EXPECT_EQ(Form1->GetBorderStyle(), tk::BorderStyle::None);
    EXPECT_TRUE(wt::Exists(Path("mervo.rc")));
    // The options window shows what start-up left.
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit3->Text()), "100");
    EXPECT_EQ(ControlsOf(Form2).RadioGroup1->ItemIndex(), 1);
}

TEST_F(SettingsWindowTest, AnUnreadableFileGoesToTheErrorReportAndNoStyleIsApplied)
{
    std::filesystem::create_directory(Path("mervo.rc"));
    Start();
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, Kind::ErrorReport);
    EXPECT_EQ(Form1->Run().Settings.StyleIndex, 0);
    EXPECT_EQ(Form1->Run().Settings.PanelColor, 0);
    EXPECT_EQ(Form1->Color(), 13285322);
    EXPECT_EQ(Form1->GetBorderStyle(), tk::BorderStyle::None);
}

TEST_F(SettingsWindowTest, TheExitRoundTripsEveryValue)
{
    StartWith(SettingsFile(kGood));
    Form1->close();
    const std::vector<std::string> lines = Lines(wt::ReadBytes(Path("mervo.rc")));
    ASSERT_EQ(lines.size(), 33u);
    std::vector<std::string> values;
    for (size_t k = 1; k < 33; k += 3)
        values.push_back(lines[k]);
    std::vector<std::string> want = kGood;
    want[3] = "255"; // the colour field was filled from the value, in decimal
    EXPECT_EQ(values, want);
}

// A failed write keeps the old file, reports the error and, when the user
// answers "Nein" to ending anyway, keeps the window open; trying again after
// "Ja" adds the results.txt figures only once.
TEST_F(SettingsWindowTest, AFailedExitWriteKeepsTheOldFileAndTheWindowOpen)
{
    StartWith(SettingsFile(kGood));
    Form1->show();
    ControlsOf(Form1).Label13->SetCaption(QStringLiteral("7"));
    ControlsOf(Form1).Label15->SetCaption(QStringLiteral("1,5"));
    ControlsOf(Form3).CheckBox1->SetChecked(true);
    bool closed = false;
    QObject::connect(Form1, &TForm1::Closed, [&] { closed = true; });
    {
#if defined(_WIN32)
        wt::FileSizeLimit limit("mervo.rc");
#else
        wt::FileSizeLimit limit(10);
#endif
        ASSERT_TRUE(limit.Active());
        boxes.QueueAnswer(false);
        Form1->close();
    }
    EXPECT_FALSE(closed);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_EQ(wt::ReadBytes(Path("mervo.rc")), settings);
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, Kind::ErrorReport);
    for (const auto& entry : std::filesystem::directory_iterator(Dir().toStdString()))
        EXPECT_EQ(entry.path().filename().string().find("mervo.rc."), std::string::npos) << entry.path();

    Form1->close();
    EXPECT_TRUE(closed);
    const std::vector<std::string> lines = Lines(wt::ReadBytes(Path("mervo.rc")));
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[28], "107");
    EXPECT_EQ(lines[31], "252,2");
}

} // namespace
