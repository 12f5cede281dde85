// The options window: what creation fills in, how opening lays it over the
// main window, OK with each style, the folders, the position fields and their
// failures, "Abbrechen" and X, the colour buttons, the key filters, and what
// the exit takes from its fields.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRect>

#include <optional>
#include <string>
#include <vector>

#include "app/Unit2.h"
#include "core/settings/styles.h"
#include "toolkit/colors.h"
#include "window_test_support.h"

namespace {

using Kind = tk::RecordingDialogs::Kind;

constexpr int32_t kStd1 = kalvimo::kStandard1Color; // 13160660
constexpr int32_t kStd2Window = 13285322;
constexpr int32_t kStd2Panel = 12615935;
constexpr int32_t kCustomPanel = 0x00C000;      // 49152
constexpr int32_t kCustomBackground = 0x804020; // 8405024

// A settings file of 33 lines as the program writes it.
std::string Rc(const std::string& x, const std::string& y, const std::string& style,
               const std::string& panel = "12615935", const std::string& background = "13285322",
               const std::string& source = "", const std::string& dest = "")
{
    return wt::SettingsFileBytes({x, y, style, panel, background, source, dest, "0", "0", "0", "0"});
}

std::vector<std::string> Lines(const std::string& bytes) { return wt::CrLfLines(bytes); }

std::string CaptionOf(const QWidget* w)
{
    if (auto* p = qobject_cast<const tk::Panel*>(w))
        return tk::S(p->Caption());
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return tk::S(b->text());
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return tk::S(g->title());
    if (auto* l = qobject_cast<const QLabel*>(w))
        return tk::S(l->text());
    return "<no caption>";
}

// The look that a style row gives a window, as far as the two windows share it.
struct Look {
    tk::BorderStyle border;
    int32_t color;
    int32_t panel; // the title panel
    bool buttonsShown;
    int width, height;
};

void ExpectLook(const char* which, const tk::Form& f, tk::Panel* title, tk::Button* x, tk::Button* minimize,
                const Look& want)
{
    SCOPED_TRACE(which);
    EXPECT_EQ(f.GetBorderStyle(), want.border);
    EXPECT_EQ(f.Color(), want.color);
    EXPECT_EQ(title->Color(), want.panel);
    EXPECT_EQ(!x->isHidden(), want.buttonsShown);
    EXPECT_EQ(!minimize->isHidden(), want.buttonsShown);
    EXPECT_EQ(f.Width(), want.width);
    EXPECT_EQ(f.Height(), want.height);
    // Whatever the border, the client area keeps its designed size.
    EXPECT_EQ(f.size(), QSize(425, 281));
}

const Look kLook0{tk::BorderStyle::Single, kStd1, kStd1, false, 433, 308};
const Look kLook1{tk::BorderStyle::None, kStd2Window, kStd2Panel, true, 425, 281};
const Look kLookCustom{tk::BorderStyle::None, kCustomBackground, kCustomPanel, true, 425, 281};

void SendKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

class OptionsWindowTest : public AppTest {
protected:
    // Starts the program, with this settings file when one is given.
    void StartWith(const std::optional<std::string>& rc = std::nullopt)
    {
        program.reset();
        if (rc)
            wt::WriteBytes(Path("mervo.rc"), *rc);
        Start();
        boxes.Clear();
    }

    // Starts with style 1 and the custom colours of style 2 set apart from it.
    void StartCustomColours(const std::string& style = "1")
    {
        StartWith(Rc("187", "96", style, std::to_string(kCustomPanel), std::to_string(kCustomBackground)));
    }

    void Ok() { ControlsOf(Form2).BitBtn1->click(); }

    void ExpectMainPanels(int32_t color)
    {
        EXPECT_EQ(ControlsOf(Form1).Panel1->Color(), color);
        EXPECT_EQ(ControlsOf(Form1).Panel2->Color(), color);
        EXPECT_EQ(ControlsOf(Form1).Panel3->Color(), color);
        EXPECT_EQ(ControlsOf(Form2).Panel2->Color(), color);
    }

    std::string RcLine(int n)
    {
        const std::vector<std::string> lines = Lines(wt::ReadBytes(Path("mervo.rc")));
        return n <= static_cast<int>(lines.size()) ? lines[static_cast<size_t>(n - 1)] : "<no line>";
    }

    const kalvimo::SettingsValues& Settings() const { return Form1->Run().Settings; }
};

TEST_F(OptionsWindowTest, CreationFillsTheFieldsFromTheMainWindowAndTheSettings)
{
    StartWith(Rc("50", "-60", "2", "$FF", "65280", "D:\\old\\", "E:\\old\\"));
    ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);

    // The folders of the settings file (the working folder only where none
    // is set; see FolderFieldsShowTheFoldersInEffectAndOkKeepsThem).
    // On Windows without the separator that OK adds again.
    const std::string end = wt::kSep == "\\" ? "" : "\\";
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit1->Text()), "D:\\old" + end);
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit2->Text()), "E:\\old" + end);
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit3->Text()), "50");
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit4->Text()), "-60");
    // Colours in decimal, whatever form the file had.
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit5->Text()), "255");
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit6->Text()), "65280");
    EXPECT_EQ(ControlsOf(Form2).RadioGroup1->ItemIndex(), 2);
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Label2->Caption()), "Dravel Kalvimo V0.62b");
    EXPECT_EQ(ControlsOf(Form2).Label2->Caption(), Form1->TitleText());
    EXPECT_TRUE(Form2->isHidden());
}

TEST_F(OptionsWindowTest, CreationChoosesTheStyleByStyleIndex)
{
    struct Case {
        const char* style;
        int choice;
    };
    // No file: the default style 1. Numbers above 2 choose the last entry,
    // numbers below 0 none.
    StartWith();
    EXPECT_EQ(ControlsOf(Form2).RadioGroup1->ItemIndex(), 1);
    for (const Case& c :
         {Case{"0", 0}, Case{"1", 1}, Case{"2", 2}, Case{"3", 2}, Case{"7", 2}, Case{"-1", -1}, Case{"-5", -1}}) {
        SCOPED_TRACE(c.style);
        StartWith(Rc("187", "96", c.style));
        EXPECT_EQ(Settings().StyleIndex, std::stoi(c.style));
        EXPECT_EQ(ControlsOf(Form2).RadioGroup1->ItemIndex(), c.choice);
    }
}

TEST_F(OptionsWindowTest, ControlsStandWhereDesignedWithTheirCaptions)
{
    StartWith();
    EXPECT_EQ(wt::Text(Form2->Caption()), "mervo - options");
    EXPECT_EQ(Form2->GetBorderStyle(), tk::BorderStyle::None);
    EXPECT_EQ(Form2->size(), QSize(425, 281));
    EXPECT_EQ(Form2->Color(), kStd2Window);
    EXPECT_EQ(ControlsOf(Form2).Panel2->Color(), kStd2Panel);

    struct Place {
        const char* name;
        QWidget* widget;
        QWidget* parent;
        QRect geometry; // an empty size: a label sized by its text, only its place counts
        const char* caption;
    };
    TForm2& f = *Form2;
    const Form2Controls ui(f);
    const Place places[] = {
        {"Panel2", ui.Panel2, &f, {0, 0, 425, 33}, ""},
        {"Label2", ui.Label2, ui.Panel2, {8, 8, 0, 0}, "Dravel Kalvimo V0.62b"},
        {"Label31", ui.Label31, ui.Panel2, {304, 16, 0, 0}, "für Riza v4.3"},
        {"Button3", ui.Button3, ui.Panel2, {408, 0, 17, 17}, "X"},
        {"Button6", ui.Button6, ui.Panel2, {392, 0, 17, 17}, "_"},
        {"GroupBox1", ui.GroupBox1, &f, {8, 40, 409, 65}, "Resultsverzeichnisse"},
        {"Label1", ui.Label1, ui.GroupBox1, {8, 23, 0, 0}, "Quelle"},
        {"Edit1", ui.Edit1, ui.GroupBox1, {48, 16, 329, 21}, nullptr},
        {"Button1", ui.Button1, ui.GroupBox1, {380, 16, 21, 20}, "…"},
        {"Label3", ui.Label3, ui.GroupBox1, {8, 44, 0, 0}, "Ziel"},
        {"Edit2", ui.Edit2, ui.GroupBox1, {48, 36, 329, 21}, nullptr},
        {"Button2", ui.Button2, ui.GroupBox1, {380, 37, 21, 20}, "…"},
        {"RadioGroup1", ui.RadioGroup1, &f, {8, 112, 153, 89}, "Erscheinungsbild"},
        {"GroupBox3", ui.GroupBox3, &f, {8, 208, 153, 65}, "Farbauswahl"},
        {"Panel1", ui.Panel1, ui.GroupBox3, {8, 18, 33, 17}, "Panel"},
        {"Edit5", ui.Edit5, ui.GroupBox3, {44, 16, 80, 21}, nullptr},
        {"SpeedButton1", ui.SpeedButton1, ui.GroupBox3, {128, 18, 16, 17}, "..."},
        {"Panel3", ui.Panel3, ui.GroupBox3, {8, 38, 33, 17}, "BG"},
        {"Edit6", ui.Edit6, ui.GroupBox3, {44, 36, 80, 21}, nullptr},
        {"SpeedButton2", ui.SpeedButton2, ui.GroupBox3, {127, 38, 17, 17}, "..."},
        {"GroupBox2", ui.GroupBox2, &f, {168, 208, 97, 65}, "Fenster-Position"},
        {"Label4", ui.Label4, ui.GroupBox2, {8, 22, 0, 0}, "X"},
        {"Edit3", ui.Edit3, ui.GroupBox2, {24, 16, 65, 21}, nullptr},
        {"Label5", ui.Label5, ui.GroupBox2, {8, 42, 0, 0}, "Y"},
        {"Edit4", ui.Edit4, ui.GroupBox2, {24, 36, 65, 21}, nullptr},
        {"BitBtn2", ui.BitBtn2, &f, {304, 256, 73, 17}, "Abbrechen"},
        {"BitBtn1", ui.BitBtn1, &f, {376, 256, 41, 17}, "OK"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.widget->parentWidget(), p.parent);
        if (p.geometry.isEmpty()) {
            EXPECT_EQ(p.widget->pos(), p.geometry.topLeft());
        } else {
            EXPECT_EQ(p.widget->geometry(), p.geometry);
        }
        if (p.caption) {
            EXPECT_EQ(CaptionOf(p.widget), p.caption);
        }
    }

    EXPECT_TRUE(ui.Label2->font().bold());
    EXPECT_EQ(ui.Label2->font().pixelSize(), 16);
    for (QWidget* w : std::initializer_list<QWidget*>{ui.Button3, ui.Button6, ui.SpeedButton1, ui.SpeedButton2})
        EXPECT_TRUE(w->font().bold()) << CaptionOf(w);
    EXPECT_FALSE(ui.Button3->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(ui.Button6->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(ui.Button3->isEnabled());
    EXPECT_FALSE(ui.Button6->isEnabled());
    ASSERT_EQ(ui.RadioGroup1->Count(), 3);
    EXPECT_EQ(wt::Text(ui.RadioGroup1->Item(0)->text()), "Standard 1");
    EXPECT_EQ(wt::Text(ui.RadioGroup1->Item(1)->text()), "Standard 2");
    EXPECT_EQ(wt::Text(ui.RadioGroup1->Item(2)->text()), "Selbstdefiniert");
}

TEST_F(OptionsWindowTest, OpeningLaysTheWindowOverTheMainWindowInEachStyle)
{
    struct Case {
        const char* style;
        Look look;
    };
    for (const Case& c : {Case{"0", kLook0}, Case{"1", kLook1}, Case{"2", kLookCustom}}) {
        SCOPED_TRACE(std::string("style ") + c.style);
        StartCustomColours(c.style);
        ASSERT_TRUE(Form2->isHidden());
        // The main window has moved since the options window was created.
        Form1->SetLeft(301);
        Form1->SetTop(-12);
        Form2->Open();

        EXPECT_FALSE(Form2->isHidden());
        EXPECT_FALSE(Form2->isModal());
        EXPECT_EQ(Form2->Left(), 301);
        EXPECT_EQ(Form2->Top(), -12);
        EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit3->Text()), "301");
        EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit4->Text()), "-12");
        ExpectLook("main window", *Form1, ControlsOf(Form1).Panel2, ControlsOf(Form1).Button3,
                   ControlsOf(Form1).Button6, c.look);
        ExpectLook("options window", *Form2, ControlsOf(Form2).Panel2, ControlsOf(Form2).Button3,
                   ControlsOf(Form2).Button6, c.look);
        EXPECT_EQ(ControlsOf(Form2).Panel1->Color(), kCustomPanel);
        EXPECT_EQ(ControlsOf(Form2).Panel3->Color(), kCustomBackground);
        EXPECT_EQ(ControlsOf(Form2).RadioGroup1->ItemIndex(), std::stoi(c.style));
        Form2->Hide();
    }
}

TEST_F(OptionsWindowTest, OpeningRefreshesOnlyPositionSwatchesAndStyleChoice)
{
    StartCustomColours();
    Form2->Open();
    ControlsOf(Form2).Edit1->SetText(QStringLiteral("/src"));
    ControlsOf(Form2).Edit2->SetText(QStringLiteral("/dst"));
    ControlsOf(Form2).Edit3->SetText(QStringLiteral("9"));
    ControlsOf(Form2).Edit5->SetText(QStringLiteral("$10"));
    ControlsOf(Form2).Edit6->SetText(QString());
    ControlsOf(Form2).Panel1->SetColor(1);
    ControlsOf(Form2).Panel3->SetColor(2);
    ControlsOf(Form2).RadioGroup1->SetItemIndex(0);
    ControlsOf(Form2).Button3->click();
    ASSERT_TRUE(Form2->isHidden());

    Form2->Open();
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit1->Text()), "/src");
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit2->Text()), "/dst");
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit3->Text()), "187");
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit5->Text()), "$10");
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit6->Text()), "");
    EXPECT_EQ(ControlsOf(Form2).Panel1->Color(), kCustomPanel);
    EXPECT_EQ(ControlsOf(Form2).Panel3->Color(), kCustomBackground);
    EXPECT_EQ(ControlsOf(Form2).RadioGroup1->ItemIndex(), 1);
}

TEST_F(OptionsWindowTest, OkAppliesEachStyleToBothWindows)
{
    StartCustomColours();
    const tk::BorderStyle calculatorBorder = Form3->GetBorderStyle();
    const int32_t calculatorColor = Form3->Color();
    struct Step {
        int choice;
        Look look;
    };
    // Through every style and back to Standard 2, each from the one before.
    for (const Step& s : {Step{0, kLook0}, Step{2, kLookCustom}, Step{1, kLook1}, Step{0, kLook0}, Step{1, kLook1},
                          Step{2, kLookCustom}, Step{0, kLook0}, Step{2, kLookCustom}}) {
        SCOPED_TRACE("style " + std::to_string(s.choice));
        Form2->Open();
        ControlsOf(Form2).RadioGroup1->SetItemIndex(s.choice);
        Ok();
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        EXPECT_TRUE(Form2->isHidden());
        EXPECT_EQ(Settings().StyleIndex, s.choice);
        ExpectLook("main window", *Form1, ControlsOf(Form1).Panel2, ControlsOf(Form1).Button3,
                   ControlsOf(Form1).Button6, s.look);
        ExpectLook("options window", *Form2, ControlsOf(Form2).Panel2, ControlsOf(Form2).Button3,
                   ControlsOf(Form2).Button6, s.look);
        ExpectMainPanels(s.look.panel);
        // The calculator window keeps its own look until it opens.
        EXPECT_EQ(Form3->GetBorderStyle(), calculatorBorder);
        EXPECT_EQ(Form3->Color(), calculatorColor);
    }
    // The custom colours themselves are not changed by OK.
    EXPECT_EQ(Settings().PanelColor, kCustomPanel);
    EXPECT_EQ(Settings().BackgroundColor, kCustomBackground);
}

TEST_F(OptionsWindowTest, OkWithNoStyleChoiceChangesNoLook)
{
    StartWith(Rc("187", "96", "-3"));
    Form2->Open();
    ASSERT_EQ(ControlsOf(Form2).RadioGroup1->ItemIndex(), -1);
    // Colours that no style row has, so that any row applied would show.
    Form1->SetColor(123);
    ControlsOf(Form1).Panel1->SetColor(456);
    ControlsOf(Form2).Panel2->SetColor(789);
    Ok();
    EXPECT_TRUE(Form2->isHidden());
    EXPECT_EQ(Settings().StyleIndex, -1);
    EXPECT_EQ(Form1->Color(), 123);
    EXPECT_EQ(ControlsOf(Form1).Panel1->Color(), 456);
    EXPECT_EQ(ControlsOf(Form2).Panel2->Color(), 789);
    EXPECT_EQ(Form2->Color(), kStd2Window);
    EXPECT_EQ(Form1->GetBorderStyle(), tk::BorderStyle::None);
    EXPECT_FALSE(ControlsOf(Form1).Button3->isHidden());
}

TEST_F(OptionsWindowTest, OkSetsTheFoldersWithTheSeparatorAdded)
{
    StartWith(Rc("187", "96", "1", "12615935", "13285322", "D:\\old\\", "E:\\old\\"));
    ASSERT_EQ(Settings().SourceDir, "D:\\old\\");
    const std::string working = wt::Text(ControlsOf(Form2).Edit1->Text());

    struct Case {
        std::string source, dest;
    };
    // The separator is added whatever the text ends with.
    for (const Case& c :
         {Case{working, working}, Case{"/data/res", "/data/out/"}, Case{"", " "}, Case{"C:\\Muon", "relative dir"}}) {
        SCOPED_TRACE(c.source + " | " + c.dest);
        Form2->Open();
        ControlsOf(Form2).Edit1->SetText(tk::Q(c.source));
        ControlsOf(Form2).Edit2->SetText(tk::Q(c.dest));
        Ok();
        EXPECT_TRUE(Form2->isHidden());
        EXPECT_EQ(Settings().SourceDir, c.source + wt::kSep);
        EXPECT_EQ(Settings().DestDir, c.dest + wt::kSep);
    }
}

TEST_F(OptionsWindowTest, OkSetsTheMainWindowPositionFromTheFields)
{
    StartWith(Rc("-40", "15", "1"));
    Form2->Open();
    // A negative position that the window filled in stays valid.
    ASSERT_EQ(wt::Text(ControlsOf(Form2).Edit3->Text()), "-40");
    Ok();
    EXPECT_EQ(Form1->Left(), -40);
    EXPECT_EQ(Form1->Top(), 15);

    Form2->Open();
    ControlsOf(Form2).Edit3->SetText(QStringLiteral("250"));
    ControlsOf(Form2).Edit4->SetText(QStringLiteral("0"));
    Ok();
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_EQ(Form1->Left(), 250);
    EXPECT_EQ(Form1->Top(), 0);
}

TEST_F(OptionsWindowTest, ABadPositionFieldStopsOkWithTheWindowOpen)
{
    struct Case {
        const char* x;
        const char* y;
        const char* report;
        int left; // the main window's left edge afterwards
    };
    for (const Case& c : {Case{"", "30", "'' ist kein gültiger Integerwert.", 187},
                          Case{"12a", "30", "'12a' ist kein gültiger Integerwert.", 187},
                          Case{"55", "", "'' ist kein gültiger Integerwert.", 55},
                          Case{"56", "99999999999", "'99999999999' ist kein gültiger Integerwert.", 56}}) {
        SCOPED_TRACE(std::string(c.x) + " | " + c.y);
        StartCustomColours();
        Form2->Open();
        ControlsOf(Form2).RadioGroup1->SetItemIndex(0);
        ControlsOf(Form2).Edit1->SetText(QStringLiteral("/src"));
        ControlsOf(Form2).Edit3->SetText(QString::fromUtf8(c.x));
        ControlsOf(Form2).Edit4->SetText(QString::fromUtf8(c.y));
        Ok();

        ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
        EXPECT_EQ(boxes.entries[0].kind, Kind::ErrorReport);
        EXPECT_EQ(wt::Text(boxes.entries[0].text), c.report);
        EXPECT_EQ(wt::Text(boxes.entries[0].caption), "Kalvimo");
        EXPECT_FALSE(Form2->isHidden());
        // What comes before the position has taken effect.
        ExpectLook("main window", *Form1, ControlsOf(Form1).Panel2, ControlsOf(Form1).Button3,
                   ControlsOf(Form1).Button6, kLook0);
        ExpectMainPanels(kStd1);
        EXPECT_EQ(Settings().SourceDir, "/src" + wt::kSep);
        EXPECT_EQ(Settings().StyleIndex, 0);
        EXPECT_EQ(Form1->Left(), c.left);
        EXPECT_EQ(Form1->Top(), 96);
    }

    // Corrected, OK goes through to the end.
    ControlsOf(Form2).Edit3->SetText(QStringLiteral("10"));
    ControlsOf(Form2).Edit4->SetText(QStringLiteral("20"));
    boxes.Clear();
    Ok();
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    EXPECT_TRUE(Form2->isHidden());
    EXPECT_EQ(Form1->Left(), 10);
    EXPECT_EQ(Form1->Top(), 20);
}

TEST_F(OptionsWindowTest, AbbrechenPutsTheStyleChoiceBackAndXLeavesIt)
{
    struct Case {
        const char* how;
        bool escape; // the Escape key instead of a click
        tk::Button* Form2Controls::*button;
        tk::BitBtn* Form2Controls::*bitBtn;
        int choiceAfter;
    };
    for (const Case& c :
         {Case{"Abbrechen", false, nullptr, &Form2Controls::BitBtn2, 1}, Case{"Escape", true, nullptr, nullptr, 1},
          Case{"X", false, &Form2Controls::Button3, nullptr, 0}}) {
        SCOPED_TRACE(c.how);
        StartCustomColours();
        Form2->Open();
        ControlsOf(Form2).RadioGroup1->SetItemIndex(0);
        ControlsOf(Form2).Edit1->SetText(QStringLiteral("/src"));
        ControlsOf(Form2).Edit3->SetText(QStringLiteral("77"));
        ControlsOf(Form2).Edit5->SetText(QStringLiteral("$FF"));
        ControlsOf(Form2).Panel1->SetColor(5);
        if (c.escape)
            SendKey(ControlsOf(Form2).Edit1, Qt::Key_Escape);
        else if (c.button)
            (ControlsOf(Form2).*c.button)->click();
        else
            (ControlsOf(Form2).*c.bitBtn)->click();

        EXPECT_TRUE(Form2->isHidden());
        EXPECT_EQ(ControlsOf(Form2).RadioGroup1->ItemIndex(), c.choiceAfter);
        // Nothing else is put back, and nothing is applied.
        EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit1->Text()), "/src");
        EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit3->Text()), "77");
        EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit5->Text()), "$FF");
        EXPECT_EQ(ControlsOf(Form2).Panel1->Color(), 5);
        EXPECT_EQ(Settings().StyleIndex, 1);
        EXPECT_EQ(Settings().SourceDir, "");
        EXPECT_EQ(Form1->Left(), 187);
        ExpectLook("main window", *Form1, ControlsOf(Form1).Panel2, ControlsOf(Form1).Button3,
                   ControlsOf(Form1).Button6, kLook1);
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }
}

TEST_F(OptionsWindowTest, EnterPressesOk)
{
    StartCustomColours();
    Form2->Open();
    ControlsOf(Form2).RadioGroup1->SetItemIndex(0);
    ControlsOf(Form2).Edit3->SetText(QStringLiteral("33"));
    SendKey(ControlsOf(Form2).Edit3, Qt::Key_Return);
    EXPECT_TRUE(Form2->isHidden());
    EXPECT_EQ(Settings().StyleIndex, 0);
    EXPECT_EQ(Form1->Left(), 33);
}

TEST_F(OptionsWindowTest, ColourButtonsFillSwatchAndNumberAndChooseSelbstdefiniert)
{
    struct Case {
        const char* name;
        tk::SpeedButton* Form2Controls::*button;
        tk::Panel* Form2Controls::*swatch;
        tk::Edit* Form2Controls::*number;
        tk::Panel* Form2Controls::*otherSwatch;
        tk::Edit* Form2Controls::*otherNumber;
        int32_t start; // the swatch's colour on opening
    };
    for (const Case& c :
         {Case{"panel colour", &Form2Controls::SpeedButton1, &Form2Controls::Panel1, &Form2Controls::Edit5,
               &Form2Controls::Panel3, &Form2Controls::Edit6, kCustomPanel},
          Case{"background colour", &Form2Controls::SpeedButton2, &Form2Controls::Panel3, &Form2Controls::Edit6,
               &Form2Controls::Panel1, &Form2Controls::Edit5, kCustomBackground}}) {
        SCOPED_TRACE(c.name);
        StartCustomColours();
        Form2->Open();
        const int32_t otherColor = (ControlsOf(Form2).*c.otherSwatch)->Color();
        const QString otherText = (ControlsOf(Form2).*c.otherNumber)->Text();

        // Cancelled: nothing changes.
        boxes.QueueColor(std::nullopt);
        (ControlsOf(Form2).*c.button)->click();
        EXPECT_EQ((ControlsOf(Form2).*c.swatch)->Color(), c.start);
        EXPECT_EQ(wt::Text((ControlsOf(Form2).*c.number)->Text()), std::to_string(c.start));
        EXPECT_EQ(ControlsOf(Form2).RadioGroup1->ItemIndex(), 1);

        // Picked: swatch, number and style choice follow.
        boxes.QueueColor(0x302010);
        (ControlsOf(Form2).*c.button)->click();
        EXPECT_EQ((ControlsOf(Form2).*c.swatch)->Color(), 0x302010);
        EXPECT_EQ(wt::Text((ControlsOf(Form2).*c.number)->Text()), "3153936");
        EXPECT_EQ(ControlsOf(Form2).RadioGroup1->ItemIndex(), 2);
        EXPECT_EQ((ControlsOf(Form2).*c.otherSwatch)->Color(), otherColor);
        EXPECT_EQ((ControlsOf(Form2).*c.otherNumber)->Text(), otherText);

        ASSERT_EQ(boxes.entries.size(), 2u) << wt::Describe(boxes);
        for (const auto& e : boxes.entries) {
            EXPECT_EQ(e.kind, Kind::ColorPick);
            EXPECT_EQ(e.owner, Form2);
        }
        // The settings keep their colours until the next start.
        EXPECT_EQ(Settings().PanelColor, kCustomPanel);
        EXPECT_EQ(Settings().BackgroundColor, kCustomBackground);
    }
}

TEST_F(OptionsWindowTest, TheColourDialogOpensOnTheSwatchColour)
{
    StartCustomColours();
    Form2->Open();
    boxes.QueueColor(111);          // panel: opens on the panel colour
    boxes.QueueColor(222);          // background: opens on the background colour
    boxes.QueueColor(std::nullopt); // panel: opens on 111, cancelled
    boxes.QueueColor(333);          // background: opens on 222
    ControlsOf(Form2).SpeedButton1->click();
    ControlsOf(Form2).SpeedButton2->click();
    ControlsOf(Form2).SpeedButton1->click();
    ControlsOf(Form2).SpeedButton2->click();
    // Closing and opening the window does not forget it.
    ControlsOf(Form2).BitBtn2->click();
    Form2->Open();
    ControlsOf(Form2).SpeedButton1->click(); // the swatch has its colour from the settings again; cancelled
    EXPECT_EQ(boxes.colorRequests, (std::vector<int32_t>{kCustomPanel, kCustomBackground, 111, 222, kCustomPanel}));
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit5->Text()), "111");
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit6->Text()), "333");
}

TEST_F(OptionsWindowTest, APickedColourColoursBothWindowsOnlyThroughItsSwatch)
{
    StartCustomColours();
    Form2->Open();
    boxes.QueueColor(0x0000AA);
    boxes.QueueColor(0x00BB00);
    ControlsOf(Form2).SpeedButton1->click();
    ControlsOf(Form2).SpeedButton2->click();
    ASSERT_EQ(ControlsOf(Form2).RadioGroup1->ItemIndex(), 2);
    Ok();
    ExpectMainPanels(0x0000AA);
    EXPECT_EQ(Form1->Color(), 0x00BB00);
    EXPECT_EQ(Form2->Color(), 0x00BB00);

    // The next opening shows the swatches of start-up again while the number
    // fields keep the picked numbers; OK colours from the swatches.
    Form2->Open();
    EXPECT_EQ(ControlsOf(Form2).Panel1->Color(), kCustomPanel);
    EXPECT_EQ(ControlsOf(Form2).Panel3->Color(), kCustomBackground);
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit5->Text()), std::to_string(0x0000AA));
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit6->Text()), std::to_string(0x00BB00));
    // A typed number plays no part either.
    ControlsOf(Form2).Edit5->SetText(QStringLiteral("42"));
    Ok();
    ExpectMainPanels(kCustomPanel);
    EXPECT_EQ(Form1->Color(), kCustomBackground);
}

TEST_F(OptionsWindowTest, KeyFiltersPassOnlyTheirCharacters)
{
    StartWith();
    struct Case {
        tk::Edit* Form2Controls::*field;
        const char* name;
        const char* before;
        char key;
        const char* after;
    };
    const Case cases[] = {
        {&Form2Controls::Edit3, "Edit3", "12", '3', "123"}, {&Form2Controls::Edit3, "Edit3", "12", '0', "120"},
        {&Form2Controls::Edit3, "Edit3", "12", '9', "129"}, {&Form2Controls::Edit3, "Edit3", "12", tk::kBackspace, "1"},
        {&Form2Controls::Edit3, "Edit3", "12", '-', "12"},  {&Form2Controls::Edit3, "Edit3", "12", '$', "12"},
        {&Form2Controls::Edit3, "Edit3", "12", 'a', "12"},  {&Form2Controls::Edit3, "Edit3", "12", ' ', "12"},
        {&Form2Controls::Edit3, "Edit3", "-4", '1', "-41"}, // a filled-in minus sign stays
        {&Form2Controls::Edit4, "Edit4", "7", '5', "75"},   {&Form2Controls::Edit4, "Edit4", "7", tk::kBackspace, ""},
        {&Form2Controls::Edit4, "Edit4", "7", '-', "7"},    {&Form2Controls::Edit4, "Edit4", "7", '$', "7"},
        {&Form2Controls::Edit4, "Edit4", "7", '+', "7"},    {&Form2Controls::Edit5, "Edit5", "", '$', "$"},
        {&Form2Controls::Edit5, "Edit5", "$", 'F', "$"},    {&Form2Controls::Edit5, "Edit5", "$", 'f', "$"},
        {&Form2Controls::Edit5, "Edit5", "$1", '0', "$10"}, {&Form2Controls::Edit5, "Edit5", "25", tk::kBackspace, "2"},
        {&Form2Controls::Edit5, "Edit5", "25", '-', "25"},  {&Form2Controls::Edit5, "Edit5", "25", ',', "25"},
        {&Form2Controls::Edit6, "Edit6", "9", '$', "9$"},   {&Form2Controls::Edit6, "Edit6", "9", '8', "98"},
        {&Form2Controls::Edit6, "Edit6", "9", 'x', "9"},    {&Form2Controls::Edit6, "Edit6", "9", tk::kBackspace, ""},
        {&Form2Controls::Edit1, "Edit1", "/a", 'b', "/ab"}, {&Form2Controls::Edit1, "Edit1", "/a", '-', "/a-"},
        {&Form2Controls::Edit2, "Edit2", "/a", '$', "/a$"}, {&Form2Controls::Edit2, "Edit2", "/a", ' ', "/a "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " '" + c.before + "' + " + std::to_string(int(c.key)));
        tk::Edit* e = ControlsOf(Form2).*c.field;
        e->SetText(QString::fromUtf8(c.before));
        e->TypeChar(c.key);
        EXPECT_EQ(wt::Text(e->Text()), c.after);
    }
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
}

TEST_F(OptionsWindowTest, TheExitWritesPositionStyleAndColoursFromTheFields)
{
    struct Case {
        const char* name;
        bool edit;
        const char* x;
        const char* y;
        const char* style;
        const char* panel;
        const char* background;
    };
    // Never opened: the values of start-up, colours in decimal. Edited and
    // left with X: the fields as they stand, character for character, but
    // a field without a valid number gives the value in effect (told on X).
    for (const Case& c : {Case{"untouched", false, "50", "60", "2", "255", "65280"},
                          Case{"edited", true, "50", "0123", "0", "255", "$ff00"}}) {
        SCOPED_TRACE(c.name);
        StartWith(Rc("50", "60", "2", "$FF", "65280", "D:\\r\\", "E:\\r\\"));
        if (c.edit) {
            Form2->Open();
            ControlsOf(Form2).RadioGroup1->SetItemIndex(0);
            ControlsOf(Form2).Edit3->SetText(QString());
            ControlsOf(Form2).Edit4->SetText(QStringLiteral("0123"));
            ControlsOf(Form2).Edit5->SetText(QStringLiteral("$"));
            ControlsOf(Form2).Edit6->SetText(QStringLiteral("$ff00"));
            ControlsOf(Form2).Button3->click();
            ASSERT_EQ(boxes.entries.size(), 1u) << wt::Describe(boxes);
            boxes.Clear();
        }
        Form1->close();
        EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        EXPECT_EQ(RcLine(2), c.x);
        EXPECT_EQ(RcLine(5), c.y);
        EXPECT_EQ(RcLine(8), c.style);
        EXPECT_EQ(RcLine(11), c.panel);
        EXPECT_EQ(RcLine(14), c.background);
        EXPECT_EQ(RcLine(17), "D:\\r\\");
    }
}

TEST_F(OptionsWindowTest, TheExitWritesAPickedColourAfterAbbrechen)
{
    StartCustomColours();
    Form2->Open();
    boxes.QueueColor(0x445566);
    ControlsOf(Form2).SpeedButton2->click();
    ControlsOf(Form2).BitBtn2->click();
    EXPECT_EQ(ControlsOf(Form2).RadioGroup1->ItemIndex(), 1);
    Form2->Open();
    EXPECT_EQ(ControlsOf(Form2).Panel3->Color(), kCustomBackground);
    ControlsOf(Form2).BitBtn2->click();
    Form1->close();
    EXPECT_EQ(RcLine(8), "1");
    EXPECT_EQ(RcLine(11), std::to_string(kCustomPanel));
    EXPECT_EQ(RcLine(14), std::to_string(0x445566));
}

// The working folder at the root of the file system.
class OptionsAtRootTest : public AppTest {
protected:
    void BeforeStart() override { QDir::setCurrent(QStringLiteral("/")); }
};

TEST_F(OptionsAtRootTest, TheRootFolderKeepsItsSeparatorAndOkAddsAnother)
{
    Start();
    QDir::setCurrent(Dir()); // nothing of the test goes to the root
    // "/", or the drive's root on Windows ("C:\\").
    const std::string root = wt::Text(QDir::toNativeSeparators(QDir::rootPath()));
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit1->Text()), root);
    EXPECT_EQ(wt::Text(ControlsOf(Form2).Edit2->Text()), root);
    Form2->Open();
    ControlsOf(Form2).BitBtn1->click();
    EXPECT_EQ(Form1->Run().Settings.SourceDir, root + wt::kSep);
    EXPECT_EQ(Form1->Run().Settings.DestDir, root + wt::kSep);
}

} // namespace
