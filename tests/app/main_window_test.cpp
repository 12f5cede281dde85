// The main window as it starts, the command guard, and the small handlers of
// the window frame: help, close, minimize.
#include <QFileInfo>
#include <QRect>

#include "toolkit/application.h"
#include "toolkit/colors.h"
#include "window_test_support.h"

namespace {

using Kind = tk::RecordingDialogs::Kind;

class MainWindowTest : public WindowTest {};

struct ButtonCase {
    const char* name;
    tk::Button* Form1Controls::*button;
    const char* caption;
    bool enabled;
    QRect geometry;
};

TEST_F(MainWindowTest, ButtonsStartWithTheirCaptionsPlacesAndEnabledStates)
{
    const ButtonCase cases[] = {
        {"Button1", &Form1Controls::Button1, "Daten lesen", true, {16, 176, 65, 17}},
        {"Button2", &Form1Controls::Button2, "Löschen", false, {360, 96, 49, 17}},
        {"Button4", &Form1Controls::Button4, "Sortieren", false, {208, 168, 49, 17}},
        {"Button5", &Form1Controls::Button5, "Sortieren", false, {288, 168, 49, 17}},
        {"Button7", &Form1Controls::Button7, "Top1k sichern", false, {104, 216, 73, 17}},
        {"Button8", &Form1Controls::Button8, "Daten sichern", false, {104, 176, 73, 17}},
        {"Button9", &Form1Controls::Button9, "Rechner", false, {368, 224, 49, 17}},
        {"Btn_genResults", &Form1Controls::Btn_genResults, "results.txt", false, {312, 224, 49, 17}},
        {"Btn_Options", &Form1Controls::Btn_Options, "Optionen", true, {8, 32, 49, 17}},
        {"Btn_Help", &Form1Controls::Btn_Help, "Hilfe", true, {56, 32, 25, 17}},
        {"Button3", &Form1Controls::Button3, "X", true, {408, 0, 17, 17}},
        {"Button6", &Form1Controls::Button6, "_", true, {392, 0, 17, 17}},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        tk::Button* b = ControlsOf(Form1).*c.button;
        EXPECT_EQ(wt::Text(b->text()), c.caption);
        EXPECT_EQ(b->isEnabled(), c.enabled);
        EXPECT_FALSE(b->isHidden());
        EXPECT_EQ(b->geometry(), c.geometry);
    }
    // "_" sits in the title panel, "X" beside it; neither takes the Tab key.
    EXPECT_EQ(ControlsOf(Form1).Button6->parentWidget(), ControlsOf(Form1).Panel2);
    EXPECT_FALSE(ControlsOf(Form1).Button3->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(ControlsOf(Form1).Button6->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(wt::EnabledCommands(*Form1), "Button1");
    for (bool entry : Form1->CommandEnabled())
        EXPECT_FALSE(entry);
}

TEST_F(MainWindowTest, WindowGridAndFieldsStartAsDesigned)
{
    EXPECT_EQ(wt::Text(Form1->Caption()), "mervo - main");
    EXPECT_EQ(wt::Text(tk::Application::Title()), "Kalvimo");
    EXPECT_EQ(Form1->Color(), 13285322);

    struct BoxCase {
        tk::CheckBox* box;
        const char* caption;
        bool checked;
    };
    for (const BoxCase& c : {BoxCase{ControlsOf(Form1).CheckBox1, "results.dat", false},
                             BoxCase{ControlsOf(Form1).CheckBox2, "results.txt", true},
                             BoxCase{ControlsOf(Form1).CheckBox3, "bunker.rst", true}}) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(wt::Text(c.box->text()), c.caption);
        EXPECT_EQ(c.box->Checked(), c.checked);
        EXPECT_TRUE(c.box->CaptionIsWindowText());
        EXPECT_TRUE(c.box->isEnabled());
    }

    struct LabelCase {
        tk::Label* label;
        const char* caption;
    };
    const LabelCase labels[] = {
        {ControlsOf(Form1).Label1, "Dravel Kalvimo V0.62b"},
        {ControlsOf(Form1).Label31, "für Riza v4.3"},
        {ControlsOf(Form1).Label5, "Anz. Res."},
        {ControlsOf(Form1).Label6, "Best Muon-%"},
        {ControlsOf(Form1).Label7, "Punke (Mpts)"},
        {ControlsOf(Form1).Label8, "Dups"},
        {ControlsOf(Form1).Label9, "0"},
        {ControlsOf(Form1).Label10, "0"},
        {ControlsOf(Form1).Label11, "0"},
        {ControlsOf(Form1).Label12, "0"},
        {ControlsOf(Form1).Label13, "0"},
        {ControlsOf(Form1).Label14, "0"},
        {ControlsOf(Form1).Label15, "0"},
        {ControlsOf(Form1).Label17, "0"},
        {ControlsOf(Form1).Label18, "0"},
        {ControlsOf(Form1).Label19, "0"},
        {ControlsOf(Form1).Label23, ""},
        {ControlsOf(Form1).Label16, ""},
        {ControlsOf(Form1).Label20, "Mpts"},
        {ControlsOf(Form1).Label21, "[QX]"},
        {ControlsOf(Form1).Label22, "Join us!"},
    };
    for (const LabelCase& c : labels) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(wt::Text(c.label), c.caption);
        EXPECT_FALSE(c.label->isHidden());
    }
    EXPECT_EQ(wt::Text(Form1->TargetText()), "5000");
    EXPECT_TRUE(ControlsOf(Form1).Edit1->isEnabled());

    for (tk::Label* mark : {ControlsOf(Form1).Label2, ControlsOf(Form1).Label3, ControlsOf(Form1).Label4,
                            ControlsOf(Form1).Label24, ControlsOf(Form1).Label25, ControlsOf(Form1).Label26}) {
        EXPECT_TRUE(mark->isHidden());
        EXPECT_EQ(mark->FontColor(), tk::kLime);
    }
    for (tk::Gauge* g : {ControlsOf(Form1).Gauge1, ControlsOf(Form1).Gauge2, ControlsOf(Form1).Gauge3,
                         ControlsOf(Form1).Gauge4, ControlsOf(Form1).Gauge5, ControlsOf(Form1).Gauge6}) {
        EXPECT_TRUE(g->isHidden());
        EXPECT_EQ(g->Progress(), 0);
    }
    for (tk::Panel* p : {ControlsOf(Form1).Panel1, ControlsOf(Form1).Panel2, ControlsOf(Form1).Panel3})
        EXPECT_EQ(p->Color(), 12615935);

    // The side windows exist and stay hidden.
    ASSERT_NE(Form2, nullptr);
    ASSERT_NE(Form3, nullptr);
    EXPECT_TRUE(Form2->isHidden());
    EXPECT_TRUE(Form3->isHidden());
}

TEST_F(MainWindowTest, GuardSavesEachButtonInItsOwnEntryAndRestoresIt)
{
    const auto buttons = Form1->CommandButtons();
    for (size_t k = 0; k < buttons.size(); ++k) {
        SCOPED_TRACE(wt::kCommandNames[k]);
        wt::SetEnabledCommands(*Form1, wt::kCommandNames[k]);
        Form1->SaveAndDisableCommands();
        for (size_t e = 0; e < buttons.size(); ++e)
            EXPECT_EQ(Form1->CommandEnabled()[e], e == k) << "entry " << e;
        EXPECT_EQ(wt::EnabledCommands(*Form1), "");
        // Only the eight command buttons are guarded.
        for (tk::Button* free : {ControlsOf(Form1).Btn_Options, ControlsOf(Form1).Btn_Help, ControlsOf(Form1).Button3,
                                 ControlsOf(Form1).Button6})
            EXPECT_TRUE(free->isEnabled());
        EXPECT_TRUE(ControlsOf(Form1).Edit1->isEnabled());
        EXPECT_TRUE(ControlsOf(Form1).CheckBox1->isEnabled());
        Form1->RestoreCommands();
        EXPECT_EQ(wt::EnabledCommands(*Form1), wt::kCommandNames[k]);
    }
}

// Commands that find nothing to do, or refuse before they start, enable
// nothing new: every command button ends as it was.
TEST_F(MainWindowTest, CommandThatEnablesNothingNewLeavesTheButtonsAsBefore)
{
    struct Case {
        const char* command;
        tk::Button* Form1Controls::*button;
    };
    const Case commands[] = {
        {"Daten lesen without files", &Form1Controls::Button1},
        {"Sortieren by percentage, empty tables", &Form1Controls::Button4},
        {"Sortieren by points, empty tables", &Form1Controls::Button5},
        {"Daten sichern, empty tables", &Form1Controls::Button8},
        {"Top1k sichern, too few results", &Form1Controls::Button7},
        {"Löschen, no duplicates", &Form1Controls::Button2},
        {"results.txt, no data", &Form1Controls::Btn_genResults},
    };
    const char* const patterns[] = {
        "Button1 Button2 Button4 Button5 Button7 Button8 Button9 Btn_genResults",
        "Button1 Button2 Button4 Button5 Button7 Button8 Btn_genResults",
        "Button4 Button5 Button8 Button7 Button2 Btn_genResults",
        "Button1 Button4 Button5 Button8 Button7 Button2 Button9 Btn_genResults",
    };
    for (const Case& c : commands) {
        for (const char* pattern : patterns) {
            tk::Button* b = ControlsOf(Form1).*c.button;
            wt::SetEnabledCommands(*Form1, pattern);
            if (!b->isEnabled())
                continue; // this pattern leaves the command unreachable
            SCOPED_TRACE(std::string(c.command) + " with " + pattern);
            const std::string before = wt::EnabledCommands(*Form1);
            boxes.Clear();
            b->click();
            EXPECT_EQ(wt::EnabledCommands(*Form1), before) << wt::Describe(boxes);
            EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");
            EXPECT_EQ(wt::Text(ControlsOf(Form1).Label16), "");
            for (const auto& e : boxes.entries)
                EXPECT_NE(e.kind, Kind::ErrorReport) << wt::Describe(boxes);
        }
    }
    EXPECT_FALSE(wt::Exists(Path("results.dat")));
    EXPECT_FALSE(wt::Exists(Path("top1k.dat")));
    EXPECT_FALSE(wt::Exists(Path("results.dup")));
}

TEST_F(MainWindowTest, HilfeShowsTheHelpBoxAndChangesNothing)
{
    Press(ControlsOf(Form1).Btn_Help);
    ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
    const auto& box = boxes.entries.front();
    EXPECT_EQ(box.kind, Kind::Box);
    EXPECT_EQ(wt::Text(box.text), "Wenn jemand mag, kann er gern eine entwerfen");
    EXPECT_EQ(wt::Text(box.caption), "Hilfe");
    EXPECT_EQ(box.icon, tk::MsgIcon::Information);
    EXPECT_EQ(box.owner, Form1);
    EXPECT_EQ(wt::EnabledCommands(*Form1), "Button1");
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "");
}

// While a command waits on its own box the guard holds: the command buttons
// are disabled, and "Hilfe" can still be pressed; the command then goes on.
TEST_F(MainWindowTest, HilfeDuringARunningCommandShowsItsBoxAndTheCommandGoesOn)
{
    WriteResults("results.txt", {{"a", wt::Score(12.5, 11)}, {"b", wt::Score(11.5, 12)}, {"c", wt::Score(10.5, 13)}});
    Read();
    const std::string before = wt::EnabledCommands(*Form1);
    ASSERT_EQ(before, "Button1 Button4 Button5 Button8 Button9 Btn_genResults");

    std::string duringBox = "<not run>";
    boxes.OnNextBox([&] {
        duringBox = wt::EnabledCommands(*Form1);
        ControlsOf(Form1).Btn_Help->click();
    });
    boxes.Clear();
    Press(ControlsOf(Form1).Btn_genResults); // three results in the bunker: too little

    EXPECT_EQ(duringBox, "");
    ASSERT_EQ(boxes.entries.size(), 2u) << wt::Describe(boxes);
    EXPECT_EQ(wt::Text(boxes.entries[0].text), "Zu wenig Daten im Bunker");
    EXPECT_EQ(wt::Text(boxes.entries[1].caption), "Hilfe");
    EXPECT_EQ(boxes.entries[1].icon, tk::MsgIcon::Information);
    // The command finished after the help box: the buttons are back.
    EXPECT_EQ(wt::EnabledCommands(*Form1), before);
    EXPECT_EQ(Store().Bunker.Figures.Count, 3);
}

TEST_F(MainWindowTest, XClosesTheWindowAndWritesTheSettingsFile)
{
    Form1->show();
    bool closed = false;
    QObject::connect(Form1, &TForm1::Closed, [&] { closed = true; });
    ASSERT_FALSE(wt::Exists(Path("mervo.rc")));
    Press(ControlsOf(Form1).Button3);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(wt::Exists(Path("mervo.rc")));
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
}

// "X" is not guarded: pressed while a command waits on its box, the close
// waits for the command; when the command has ended, the settings file is
// written and the window closes.
TEST_F(MainWindowTest, XDuringARunningCommandClosesWhenTheCommandHasEnded)
{
    WriteResults("results.txt", {{"a", wt::Score(12.5, 11)}, {"b", wt::Score(11.5, 12)}});
    Read();
    Form1->show();
    const std::string before = wt::EnabledCommands(*Form1);
    bool closed = false;
    QObject::connect(Form1, &TForm1::Closed, [&] { closed = true; });
    bool writtenWhileOpen = true;
    bool closedWhileOpen = true;
    boxes.OnNextBox([&] {
        ControlsOf(Form1).Button3->click();
        writtenWhileOpen = wt::Exists(Path("mervo.rc"));
        closedWhileOpen = closed;
    });
    Press(ControlsOf(Form1).Btn_genResults);
    EXPECT_FALSE(writtenWhileOpen);
    EXPECT_FALSE(closedWhileOpen);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(wt::Exists(Path("mervo.rc")));
    EXPECT_EQ(wt::EnabledCommands(*Form1), before);
    EXPECT_EQ(Store().Bunker.Figures.Count, 2);
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label13), "0");
}

TEST_F(MainWindowTest, UnderscoreMinimizesTheShownWindows)
{
    Form1->show();
    ASSERT_FALSE(Form1->isMinimized());
    Press(ControlsOf(Form1).Button6);
    EXPECT_TRUE(Form1->isMinimized());
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_FALSE(Form3->isVisible());
}

} // namespace
