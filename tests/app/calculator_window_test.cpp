// The results calculator window: the rows formed on opening, the Edit5/Edit6
// pair, the key filters, OK / Abbrechen / X, the looks taken from the main
// window, and the "Ja" box read by the main window's exit.
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/Unit3.h"
#include "app_fixture.h"
#include "form_access.h"
#include "toolkit/colors.h"
#include "toolkit/text.h"

namespace {

std::string T(const QString& s) { return tk::S(s); }
std::string T(const tk::Label* l) { return tk::S(l->Caption()); }
std::string T(const tk::Edit* e) { return tk::S(e->Text()); }
QString QU(const char* utf8) { return QString::fromUtf8(utf8); }

// The grid texts of the main window that the calculator reads.
struct MainFigures {
    const char* datCount;
    const char* datPoints;
    const char* txtCount;
    const char* txtPoints;
    const char* bunkerCount;
    const char* bunkerPoints;
};

// The four stored figures (tenths for the points).
struct Stored {
    int32_t externResults;
    int32_t externPoints;
    int32_t serverResults;
    int32_t serverPoints;
    friend bool operator==(const Stored&, const Stored&) = default;
};

void PrintTo(const Stored& s, std::ostream* os)
{
    *os << "{" << s.externResults << ", " << s.externPoints << ", " << s.serverResults << ", " << s.serverPoints << "}";
}

} // namespace

class CalculatorWindow : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Start();
        ASSERT_TRUE(boxes.entries.empty());
    }

    void SetMain(const MainFigures& f)
    {
        ControlsOf(Form1).Label9->SetCaption(QU(f.datCount));
        ControlsOf(Form1).Label11->SetCaption(QU(f.datPoints));
        ControlsOf(Form1).Label13->SetCaption(QU(f.txtCount));
        ControlsOf(Form1).Label15->SetCaption(QU(f.txtPoints));
        ControlsOf(Form1).Label17->SetCaption(QU(f.bunkerCount));
        ControlsOf(Form1).Label19->SetCaption(QU(f.bunkerPoints));
    }

    void SetStored(const Stored& s)
    {
        Form1->Run().Settings.ExternResults = s.externResults;
        Form1->Run().Settings.ExternPoints = s.externPoints;
        Form1->Run().Settings.ServerResults = s.serverResults;
        Form1->Run().Settings.ServerPoints = s.serverPoints;
    }

    Stored StoredNow() const
    {
        const auto& s = Form1->Run().Settings;
        return {s.ExternResults, s.ExternPoints, s.ServerResults, s.ServerPoints};
    }

    // "Rechner" as the user presses it, so that errors reach the report.
    void Open()
    {
        ControlsOf(Form1).Button9->setEnabled(true);
        ControlsOf(Form1).Button9->click();
    }

    // The general error reports recorded, one text each.
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> out;
        for (const auto& e : boxes.entries) {
            EXPECT_EQ(e.kind, tk::RecordingDialogs::Kind::ErrorReport) << T(e.text);
            out.push_back(T(e.text));
        }
        return out;
    }

    // Both fields of the pair at once, without either one's rule running.
    void SetPair(const char* edit5, const char* edit6)
    {
        ControlsOf(Form3).Edit5->SetText(QString());
        ControlsOf(Form3).Edit6->SetText(QString());
        ControlsOf(Form3).Edit6->SetText(QU(edit6));
        ControlsOf(Form3).Edit5->SetText(QU(edit5));
    }

    static void Type(tk::Edit* e, const std::string& keys)
    {
        for (char c : keys)
            e->TypeChar(c);
    }
};

// ---------------------------------------------------------------------------
// Rows I to VII.

TEST_F(CalculatorWindow, RowsAreFormedFromTheMainWindowAndTheStoredFigures)
{
    struct Case {
        const char* name;
        MainFigures main;
        Stored stored;
        // Rows I..VII, count and points; rows III and VI are Edit1..Edit4.
        std::vector<std::string> rows;
    };
    const int32_t maxI = std::numeric_limits<int32_t>::max();
    const int32_t minI = std::numeric_limits<int32_t>::min();
    const std::vector<Case> cases = {
        {"typical",
         {"1000", "1234,5", "10", "12,3", "200", "456,7"},
         {5, 15, 700, 5000},
         {"1000", "1234,5", "210", "469", "5", "1,5", "790", "765,5", "795", "767", "700", "500", "95", "267"}},
        // results.dat not read: row I stays at the initial "0", row IV is
        // minus row II.
        {"results.dat not read",
         {"0", "0", "3", "0,5", "4", "1,2"},
         {0, 0, 0, 0},
         {"0", "0", "7", "1,7", "0", "0", "-7", "-1,7", "-7", "-1,7", "0", "0", "-7", "-1,7"}},
        // Row II is rounded once, on the sum (0,25 + 0,25 = 0,5), not per
        // addend (which would give 0,4); 2,5 tenths round to the even 2.
        {"row II rounded on the sum",
         {"0", "0,25", "0", "0,25", "0", "0,25"},
         {0, 0, 0, 0},
         {"0", "0,25", "0", "0,5", "0", "0", "0", "-0,3", "0", "-0,3", "0", "0", "0", "-0,3"}},
        {"negative stored figures",
         {"10", "10", "0", "0", "0", "0"},
         {-3, -7, -20, -125},
         {"10", "10", "0", "0", "-3", "-0,7", "10", "10", "7", "9,3", "-20", "-12,5", "27", "21,8"}},
        // Rows V and VI at opposite ends of the 32-bit range: only a 64-bit
        // difference gives row VII exactly.
        {"row VII beyond 32 bits",
         {"0", "214748364,7", "0", "0", "0", "0"},
         {0, 0, 0, minI},
         {"0", "214748364,7", "0", "0", "0", "0", "0", "214748364,7", "0", "214748364,7", "0", "-214748364,8", "0",
          "429496729,5"}},
        {"row VII far below",
         {"0", "0", "0", "0", "0", "0"},
         {0, -maxI, 0, maxI},
         {"0", "0", "0", "0", "0", "-214748364,7", "0", "0", "0", "-214748364,7", "0", "214748364,7", "0",
          "-429496729,4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMain(c.main);
        SetStored(c.stored);
        boxes.Clear();
        Open();
        const std::vector<std::string> rows = {
            T(ControlsOf(Form3).Label16), T(ControlsOf(Form3).Label17), T(ControlsOf(Form3).Label18),
            T(ControlsOf(Form3).Label19), T(ControlsOf(Form3).Edit1),   T(ControlsOf(Form3).Edit2),
            T(ControlsOf(Form3).Label20), T(ControlsOf(Form3).Label21), T(ControlsOf(Form3).Label22),
            T(ControlsOf(Form3).Label23), T(ControlsOf(Form3).Edit3),   T(ControlsOf(Form3).Edit4),
            T(ControlsOf(Form3).Label24), T(ControlsOf(Form3).Label25)};
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(Reports().empty());
        EXPECT_TRUE(Form3->isVisible());
        Form3->Button3Click();
    }
}

TEST_F(CalculatorWindow, AnOpeningThatFailsStopsAtTheFailingStep)
{
    struct Case {
        const char* name;
        MainFigures main;
        std::string report;
        // Row I and row II count after the failure; rows II points and IV
        // count keep what the opening before left there.
        std::string rowICount, rowIICount, rowIIPoints, rowIVCount;
    };
    const std::vector<Case> cases = {
        {"row II count overflows",
         {"5", "1", "2147483647", "0", "1", "0"},
         "Integer-Überlauf.",
         "5",
         "before",
         "before",
         "before"},
        {"bunker points not a number",
         {"6", "1", "1", "0", "1", "x"},
         "'x' ist kein gültiger Gleitkommawert.",
         "6",
         "before",
         "before",
         "before"},
        {"row IV count overflows",
         {"-2147483648", "0", "1", "0", "0", "0"},
         "Integer-Überlauf.",
         "-2147483648",
         "1",
         "0",
         "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good opening first, to see what the failing one leaves alone.
        SetMain({"100", "10", "1", "1", "1", "1"});
        Open();
        Form3->BitBtn2Click();
        const std::string rowIIBefore = T(ControlsOf(Form3).Label18);
        const std::string rowIIPointsBefore = T(ControlsOf(Form3).Label19);
        const std::string rowIVBefore = T(ControlsOf(Form3).Label20);
        const std::string edit6Before = T(ControlsOf(Form3).Edit6);
        ASSERT_EQ(rowIIBefore, "2");
        boxes.Clear();
        Form1->SetTargetText(QStringLiteral("77"));

        SetMain(c.main);
        Open();
        EXPECT_EQ(Reports(), std::vector<std::string>{c.report});
        EXPECT_TRUE(Form3->isVisible());
        auto before = [](const std::string& expected, const std::string& old) {
            return expected == "before" ? old : expected;
        };
        EXPECT_EQ(T(ControlsOf(Form3).Label16), c.rowICount);
        EXPECT_EQ(T(ControlsOf(Form3).Label18), before(c.rowIICount, rowIIBefore));
        EXPECT_EQ(T(ControlsOf(Form3).Label19), before(c.rowIIPoints, rowIIPointsBefore));
        EXPECT_EQ(T(ControlsOf(Form3).Label20), before(c.rowIVCount, rowIVBefore));
        EXPECT_EQ(T(ControlsOf(Form3).Edit6), edit6Before) << "the target is taken only after the rows";
        Form3->BitBtn2Click();
        Form1->SetTargetText(QStringLiteral("5000"));
    }
}

TEST_F(CalculatorWindow, RowsShowTheMomentOfOpeningAndEditsAreDiscardedWithoutOk)
{
    SetMain({"10", "5", "1", "1", "1", "1"});
    SetStored({1, 10, 2, 20});
    Open();
    EXPECT_EQ(T(ControlsOf(Form3).Label22), "9"); // 10 - 2 + 1

    // Neither the main window's figures nor edits of rows III and VI
    // refresh the rows while the window stays open.
    ControlsOf(Form1).Label9->SetCaption(QStringLiteral("500"));
    ControlsOf(Form3).Edit1->SetText(QStringLiteral("900"));
    ControlsOf(Form3).Edit3->SetText(QStringLiteral("800"));
    EXPECT_EQ(T(ControlsOf(Form3).Label16), "10");
    EXPECT_EQ(T(ControlsOf(Form3).Label22), "9");
    EXPECT_EQ(T(ControlsOf(Form3).Label24), "7");
    Form3->BitBtn2Click();

    // The next opening forms the rows anew from the stored figures.
    Open();
    EXPECT_EQ(T(ControlsOf(Form3).Label16), "500");
    EXPECT_EQ(T(ControlsOf(Form3).Edit1), "1");
    EXPECT_EQ(T(ControlsOf(Form3).Edit3), "2");
    EXPECT_EQ(T(ControlsOf(Form3).Label22), "499");
    EXPECT_EQ(T(ControlsOf(Form3).Label24), "497");
    EXPECT_TRUE(Reports().empty());
}

// ---------------------------------------------------------------------------
// The Edit5 / Edit6 pair.

TEST_F(CalculatorWindow, OpeningSizesTheDesiredTotalFromTheTarget)
{
    struct Case {
        const char* target;
        int32_t serverPoints;
        const char* edit5;
        const char* edit6;
    };
    const std::vector<Case> cases = {
        {"5000", 12345, "6234,5", "5000"},
        {"12,5", 0, "12,5", "12,5"},
        {"0,1", 2, "0,3", "0,1"}, // 0,1 + 0,2 is not exact in binary; the format hides it
        // The exchange writes Edit6 back in the general format: "5000,0"
        // turns into "5000" before it settles.
        {"5000,0", 10, "5001", "5000"},
        {"7,", 0, "7", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Form1->SetTargetText(QU(c.target));
        SetStored({0, 0, 0, c.serverPoints});
        Open();
        EXPECT_EQ(T(ControlsOf(Form3).Edit5), c.edit5);
        EXPECT_EQ(T(ControlsOf(Form3).Edit6), c.edit6);
        EXPECT_TRUE(Reports().empty());
        Form3->BitBtn2Click();
    }
}

TEST_F(CalculatorWindow, EachChangeOfOneFieldRecomputesTheOther)
{
    SetStored({0, 0, 0, 12345}); // Edit4 "1234,5"
    Open();
    ASSERT_EQ(T(ControlsOf(Form3).Edit5), "6234,5");

    struct Step {
        const char* what;
        tk::Edit* Form3Controls::*field;
        std::string keys;
        const char* edit5;
        const char* edit6;
    };
    const std::vector<Step> steps = {
        {"digit into Edit6", &Form3Controls::Edit6, "1", "51235,5", "50001"},
        {"comma into Edit6: same value, Edit5 already holds it", &Form3Controls::Edit6, ",", "51235,5", "50001,"},
        {"tenths into Edit6", &Form3Controls::Edit6, "5", "51236", "50001,5"},
        // "50001," computes Edit5 51235,5, which writes Edit6 back as
        // "50001"; the other three each settle after one write.
        {"backspaces in Edit6", &Form3Controls::Edit6, "\b\b\b\b", "1284,5", "50"},
        // "1284," gives Edit6 49,5, which writes Edit5 back as "1284".
        {"backspace in Edit5", &Form3Controls::Edit5, "\b", "1284", "49,5"},
        {"digit into Edit5", &Form3Controls::Edit5, "0", "12840", "11605,5"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Type(ControlsOf(Form3).*s.field, s.keys);
        EXPECT_EQ(T(ControlsOf(Form3).Edit5), s.edit5);
        EXPECT_EQ(T(ControlsOf(Form3).Edit6), s.edit6);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(CalculatorWindow, WhileEitherFieldIsEmptyNeitherIsRecomputed)
{
    SetStored({0, 0, 0, 100}); // Edit4 "10"
    Open();
    ASSERT_EQ(T(ControlsOf(Form3).Edit5), "5010");

    Type(ControlsOf(Form3).Edit6, "\b\b\b\b");
    EXPECT_EQ(T(ControlsOf(Form3).Edit6), "");
    EXPECT_EQ(T(ControlsOf(Form3).Edit5), "15") << "the last change with text in both fields";
    Type(ControlsOf(Form3).Edit5, "\b7");
    EXPECT_EQ(T(ControlsOf(Form3).Edit5), "17");
    EXPECT_EQ(T(ControlsOf(Form3).Edit6), "");
    Type(ControlsOf(Form3).Edit5, "\b\b");
    EXPECT_EQ(T(ControlsOf(Form3).Edit5), "");
    Type(ControlsOf(Form3).Edit6, "42");
    EXPECT_EQ(T(ControlsOf(Form3).Edit6), "42");
    EXPECT_EQ(T(ControlsOf(Form3).Edit5), "");

    // Text in both again: the next change recomputes the partner.
    Type(ControlsOf(Form3).Edit5, "1");
    EXPECT_EQ(T(ControlsOf(Form3).Edit6), "-9");
    EXPECT_EQ(T(ControlsOf(Form3).Edit5), "1");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(CalculatorWindow, Edit4StartsNeitherRuleButFeedsTheNextChange)
{
    SetStored({0, 0, 0, 100});
    Open();
    ASSERT_EQ(T(ControlsOf(Form3).Edit5), "5010");
    Type(ControlsOf(Form3).Edit4, "0");
    EXPECT_EQ(T(ControlsOf(Form3).Edit4), "100");
    EXPECT_EQ(T(ControlsOf(Form3).Edit5), "5010");
    EXPECT_EQ(T(ControlsOf(Form3).Edit6), "5000");
    Type(ControlsOf(Form3).Edit6, "\b");
    EXPECT_EQ(T(ControlsOf(Form3).Edit5), "600");
}

TEST_F(CalculatorWindow, ATextThatIsNoNumberIsReportedAndThePartnerKept)
{
    struct Case {
        const char* name;
        tk::Edit* Form3Controls::*typedInto;
        const char* edit5;
        const char* edit6;
        char key;
        std::string report;
        const char* edit5After;
        const char* edit6After;
    };
    const std::vector<Case> cases = {
        {"lone comma in Edit5", &Form3Controls::Edit5, "", "50", ',', "',' ist kein gültiger Gleitkommawert.", ",",
         "50"},
        {"lone comma in Edit6", &Form3Controls::Edit6, "60", "", '.', "',' ist kein gültiger Gleitkommawert.", "60",
         ","},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        SetPair(c.edit5, c.edit6);
        boxes.Clear();
        (ControlsOf(Form3).*c.typedInto)->TypeChar(c.key);
        EXPECT_EQ(Reports(), std::vector<std::string>{c.report});
        EXPECT_EQ(T(ControlsOf(Form3).Edit5), c.edit5After);
        EXPECT_EQ(T(ControlsOf(Form3).Edit6), c.edit6After);
        Form3->BitBtn2Click();
    }
}

// ---------------------------------------------------------------------------
// Key filters.

TEST_F(CalculatorWindow, KeyFilters)
{
    Open();
    struct Case {
        tk::Edit* Form3Controls::*field;
        const char* name;
        const char* text;
        char key;
        const char* expected;
        const char* report; // nullptr: none
    };
    const char* notWhole = "'' ist kein gültiger Integerwert.";
    const char* notDecimal = "'' ist kein gültiger Gleitkommawert.";
    const std::vector<Case> cases = {
        // Row III count: digits and backspace; "-" toggles the sign.
        {&Form3Controls::Edit1, "Edit1", "12", '-', "-12", nullptr},
        {&Form3Controls::Edit1, "Edit1", "-12", '-', "12", nullptr},
        {&Form3Controls::Edit1, "Edit1", "0", '-', "-0", nullptr},
        {&Form3Controls::Edit1, "Edit1", "", '-', "", notWhole},
        {&Form3Controls::Edit1, "Edit1", "12", '3', "123", nullptr},
        {&Form3Controls::Edit1, "Edit1", "12", '\b', "1", nullptr},
        {&Form3Controls::Edit1, "Edit1", "12", '.', "12", nullptr},
        {&Form3Controls::Edit1, "Edit1", "12", ',', "12", nullptr},
        {&Form3Controls::Edit1, "Edit1", "12", 'a', "12", nullptr},
        {&Form3Controls::Edit1, "Edit1", "12", ' ', "12", nullptr},
        {&Form3Controls::Edit1, "Edit1", "12", '\x16', "12", nullptr}, // Ctrl+V
        // Row III Mpts: the sign key skips the comma rules.
        {&Form3Controls::Edit2, "Edit2", "12,5", '-', "-12,5", nullptr},
        {&Form3Controls::Edit2, "Edit2", "-12,5", '-', "12,5", nullptr},
        {&Form3Controls::Edit2, "Edit2", "-0,5", '-', "0,5", nullptr},
        {&Form3Controls::Edit2, "Edit2", ",", '-', ",", "',' ist kein gültiger Gleitkommawert."},
        {&Form3Controls::Edit2, "Edit2", "", '-', "", notDecimal},
        {&Form3Controls::Edit2, "Edit2", "12", '.', "12,", nullptr},
        {&Form3Controls::Edit2, "Edit2", "12,", ',', "12,", nullptr},
        {&Form3Controls::Edit2, "Edit2", "12,", '5', "12,5", nullptr},
        {&Form3Controls::Edit2, "Edit2", "12,5", '6', "12,5", nullptr},
        {&Form3Controls::Edit2, "Edit2", "12,5", '\b', "12,", nullptr},
        {&Form3Controls::Edit2, "Edit2", "12", 'e', "12", nullptr},
        // Row VI count: digits and backspace only.
        {&Form3Controls::Edit3, "Edit3", "12", '-', "12", nullptr},
        {&Form3Controls::Edit3, "Edit3", "12", '.', "12", nullptr},
        {&Form3Controls::Edit3, "Edit3", "12", ',', "12", nullptr},
        {&Form3Controls::Edit3, "Edit3", "12", '7', "127", nullptr},
        {&Form3Controls::Edit3, "Edit3", "12", '\b', "1", nullptr},
        // Row VI Mpts and the pair: comma rules, no sign.
        {&Form3Controls::Edit4, "Edit4", "12", '-', "12", nullptr},
        {&Form3Controls::Edit4, "Edit4", "12", '.', "12,", nullptr},
        {&Form3Controls::Edit4, "Edit4", "1,", '.', "1,", nullptr},
        {&Form3Controls::Edit4, "Edit4", "1,2", '3', "1,2", nullptr},
        {&Form3Controls::Edit4, "Edit4", "1,2", '\b', "1,", nullptr},
        {&Form3Controls::Edit4, "Edit4", "12", '+', "12", nullptr},
        {&Form3Controls::Edit5, "Edit5", "12", '-', "12", nullptr},
        {&Form3Controls::Edit5, "Edit5", "12", '.', "12,", nullptr},
        {&Form3Controls::Edit5, "Edit5", "1,", ',', "1,", nullptr},
        {&Form3Controls::Edit5, "Edit5", "1,2", '0', "1,2", nullptr},
        {&Form3Controls::Edit5, "Edit5", "12", '\t', "12", nullptr},
        {&Form3Controls::Edit6, "Edit6", "12", '-', "12", nullptr},
        {&Form3Controls::Edit6, "Edit6", "12", '.', "12,", nullptr},
        {&Form3Controls::Edit6, "Edit6", "1,", '4', "1,4", nullptr},
        {&Form3Controls::Edit6, "Edit6", "1,4", '4', "1,4", nullptr},
        {&Form3Controls::Edit6, "Edit6", "12", 'x', "12", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " '" + c.text + "' + " + std::to_string(int(c.key)));
        for (tk::Edit* e : {ControlsOf(Form3).Edit1, ControlsOf(Form3).Edit2, ControlsOf(Form3).Edit3,
                            ControlsOf(Form3).Edit4, ControlsOf(Form3).Edit5, ControlsOf(Form3).Edit6})
            e->SetText(QString());
        // Edit5 and Edit6 stay alone: with the partner empty no rule runs.
        tk::Edit* field = ControlsOf(Form3).*c.field;
        field->SetText(QU(c.text));
        boxes.Clear();
        field->TypeChar(c.key);
        EXPECT_EQ(T(field), c.expected);
        if (c.report)
            EXPECT_EQ(Reports(), std::vector<std::string>{c.report});
        else
            EXPECT_TRUE(Reports().empty());
    }
}

TEST_F(CalculatorWindow, TheCommaRulesLookAtTheWholeTextNotTheCaret)
{
    Open();
    ControlsOf(Form3).Edit2->SetText(QStringLiteral("1,5"));
    ControlsOf(Form3).Edit2->setCursorPosition(0);
    ControlsOf(Form3).Edit2->TypeChar('9');
    EXPECT_EQ(T(ControlsOf(Form3).Edit2), "1,5");
    ControlsOf(Form3).Edit2->SetText(QStringLiteral("15,"));
    ControlsOf(Form3).Edit2->setCursorPosition(1);
    ControlsOf(Form3).Edit2->TypeChar('9');
    EXPECT_EQ(T(ControlsOf(Form3).Edit2), "195,") << "a comma without a digit behind it leaves room in front";
}

// ---------------------------------------------------------------------------
// OK, Abbrechen, X.

TEST_F(CalculatorWindow, OkStoresTheFourFiguresAndHandsEdit6UnchangedToTheTarget)
{
    SetStored({1, 11, 2, 22});
    Open();
    ControlsOf(Form3).Edit1->SetText(QStringLiteral("42"));
    ControlsOf(Form3).Edit2->SetText(QStringLiteral("-12,3"));
    ControlsOf(Form3).Edit3->SetText(QStringLiteral("700"));
    ControlsOf(Form3).Edit4->SetText(QStringLiteral("0,25")); // 2,5 tenths: halves to even
    // A text the general format would not write, to see that it is copied as
    // it stands.
    SetPair("", "4321,");
    ControlsOf(Form3).BitBtn1->click();

    EXPECT_EQ(StoredNow(), (Stored{42, -123, 700, 2}));
    EXPECT_EQ(T(ControlsOf(Form1).Edit1), "4321,");
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_TRUE(Reports().empty());

    // The next opening shows what OK stored.
    Open();
    EXPECT_EQ(T(ControlsOf(Form3).Edit2), "-12,3");
    EXPECT_EQ(T(ControlsOf(Form3).Edit4), "0,2");
}

TEST_F(CalculatorWindow, OkWithABadFieldKeepsTheFiguresBeforeItAndStaysOpen)
{
    const Stored old{1, 11, 2, 22};
    struct Case {
        tk::Edit* Form3Controls::*field;
        const char* text;
        std::string report;
        Stored expected;
    };
    const std::vector<Case> cases = {
        {&Form3Controls::Edit1, "", "'' ist kein gültiger Integerwert.", old},
        {&Form3Controls::Edit2, ",", "',' ist kein gültiger Gleitkommawert.", {5, 11, 2, 22}},
        {&Form3Controls::Edit3, "-", "'-' ist kein gültiger Integerwert.", {5, 55, 2, 22}},
        {&Form3Controls::Edit4, "", "'' ist kein gültiger Gleitkommawert.", {5, 55, 6, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetStored(old);
        Form1->SetTargetText(QStringLiteral("5000"));
        Open();
        ControlsOf(Form3).Edit1->SetText(QStringLiteral("5"));
        ControlsOf(Form3).Edit2->SetText(QStringLiteral("5,5"));
        ControlsOf(Form3).Edit3->SetText(QStringLiteral("6"));
        ControlsOf(Form3).Edit4->SetText(QStringLiteral("6,6"));
        SetPair("", "123");
        (ControlsOf(Form3).*c.field)->SetText(QU(c.text));
        boxes.Clear();
        ControlsOf(Form3).BitBtn1->click();
        EXPECT_EQ(Reports(), std::vector<std::string>{c.report});
        EXPECT_EQ(StoredNow(), c.expected);
        EXPECT_EQ(T(ControlsOf(Form1).Edit1), "5000");
        EXPECT_TRUE(Form3->isVisible());
        Form3->BitBtn2Click();
    }
}

TEST_F(CalculatorWindow, CancellingStoresNothingAndLeavesTheTargetAlone)
{
    auto key = [](QWidget* to, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &press);
    };
    struct Case {
        const char* name;
        std::function<void()> close;
        bool stores;
    };
    const std::vector<Case> cases = {
        {"Abbrechen", [&] { ControlsOf(Form3).BitBtn2->click(); }, false},
        {"X", [&] { ControlsOf(Form3).Button3->click(); }, false},
        {"Escape in a field", [&] { key(ControlsOf(Form3).Edit2, Qt::Key_Escape); }, false},
        {"Enter in a field", [&] { key(ControlsOf(Form3).Edit2, Qt::Key_Return); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetStored({1, 11, 2, 22});
        Form1->SetTargetText(QStringLiteral("5000"));
        Open();
        ControlsOf(Form3).CheckBox1->SetChecked(true);
        ControlsOf(Form3).Edit1->SetText(QStringLiteral("9"));
        ControlsOf(Form3).Edit4->SetText(QStringLiteral("9,9"));
        Type(ControlsOf(Form3).Edit6, "\b");
        ASSERT_EQ(T(ControlsOf(Form3).Edit6), "500");
        c.close();
        EXPECT_FALSE(Form3->isVisible());
        EXPECT_EQ(StoredNow(), (c.stores ? Stored{9, 11, 2, 99} : Stored{1, 11, 2, 22}));
        EXPECT_EQ(T(ControlsOf(Form1).Edit1), c.stores ? "500" : "5000");
        EXPECT_TRUE(ControlsOf(Form3).CheckBox1->Checked()) << "closing hides; the box keeps its state";
        EXPECT_TRUE(Reports().empty());
        ControlsOf(Form3).CheckBox1->SetChecked(false);
    }
}

// ---------------------------------------------------------------------------
// Opening with a target field that is no number.

TEST_F(CalculatorWindow, OpeningWithATargetThatIsNoNumber)
{
    struct Case {
        const char* target;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"", "'' ist kein gültiger Gleitkommawert."},
        // Edit6's rule fails first; the opening ends there with one report.
        {",", "',' ist kein gültiger Gleitkommawert."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Form1->SetTargetText(QStringLiteral("5000"));
        SetMain({"9", "9", "1", "1", "1", "1"});
        SetStored({0, 0, 0, 100});
        Open();
        ASSERT_EQ(T(ControlsOf(Form3).Edit5), "5010");
        Form3->BitBtn2Click();

        ControlsOf(Form1).Label9->SetCaption(QStringLiteral("20"));
        Form1->SetTargetText(QU(c.target));
        boxes.Clear();
        Open();
        EXPECT_EQ(Reports(), std::vector<std::string>{c.report});
        EXPECT_TRUE(Form3->isVisible());
        EXPECT_EQ(T(ControlsOf(Form3).Label16), "20");
        EXPECT_EQ(T(ControlsOf(Form3).Label24), "18") << "rows I to VII are filled before the target";
        EXPECT_EQ(T(ControlsOf(Form3).Edit6), c.target);
        EXPECT_EQ(T(ControlsOf(Form3).Edit5), "5010") << "Edit5 keeps its former text";
        Form3->BitBtn2Click();
    }
}

// ---------------------------------------------------------------------------
// Looks.

TEST_F(CalculatorWindow, IsBuiltAsDesigned)
{
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_EQ(T(Form3->Caption()), "mervo - results calculator");
    EXPECT_EQ(Form3->Width(), 433);
    EXPECT_EQ(Form3->Height(), 308);
    EXPECT_EQ(T(ControlsOf(Form3).Label2), "Dravel Kalvimo V0.62b");
    EXPECT_EQ(T(ControlsOf(Form3).Panel2->Caption()), "Panel2");
    EXPECT_FALSE(ControlsOf(Form3).CheckBox1->Checked());
    EXPECT_FALSE(ControlsOf(Form3).Button6->isEnabled());
    EXPECT_TRUE(ControlsOf(Form3).Button3->isEnabled());
    EXPECT_EQ(ControlsOf(Form3).Button3->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(ControlsOf(Form3).Button6->focusPolicy(), Qt::ClickFocus);
    EXPECT_TRUE(ControlsOf(Form3).Label2->font().bold());
    EXPECT_EQ(ControlsOf(Form3).Label2->font().pixelSize(), 16);

    struct Place {
        QWidget* w;
        const char* text;
        int left, top, width, height; // width 0: sized to its text
    };
    const std::vector<Place> places = {
        {ControlsOf(Form3).Panel2, "", 0, 0, 425, 33},
        {ControlsOf(Form3).Label31, "für Riza v4.3", 304, 16, 0, 0},
        {ControlsOf(Form3).Button6, "_", 392, 0, 17, 17},
        {ControlsOf(Form3).Button3, "X", 408, 0, 17, 17},
        {ControlsOf(Form3).Label14, "Anz. Res.", 152, 56, 0, 0},
        {ControlsOf(Form3).Label15, "Punkte (Mpts)", 216, 56, 0, 0},
        {ControlsOf(Form3).Label30, "Sind alle Daten vollständig, dann sollte Gl. VII 0 ergeben.", 16, 248, 0, 0},
        {ControlsOf(Form3).Label8, "I", 24, 80, 0, 0},
        {ControlsOf(Form3).Label1, "results.dat", 40, 80, 0, 0},
        {ControlsOf(Form3).Label16, "", 152, 80, 0, 0},
        {ControlsOf(Form3).Label17, "", 216, 80, 0, 0},
        {ControlsOf(Form3).Label9, "II", 24, 96, 0, 0},
        {ControlsOf(Form3).Label3, "results.txt+bunker.rst", 40, 96, 0, 0},
        {ControlsOf(Form3).Label18, "", 152, 96, 0, 0},
        {ControlsOf(Form3).Label19, "", 216, 96, 0, 0},
        {ControlsOf(Form3).Label10, "III", 24, 112, 0, 0},
        {ControlsOf(Form3).Label4, "Externe Daten", 40, 112, 0, 0},
        {ControlsOf(Form3).Edit1, "", 152, 112, 49, 21},
        {ControlsOf(Form3).Edit2, "", 216, 112, 65, 21},
        {ControlsOf(Form3).Label26, "IV", 24, 144, 0, 0},
        {ControlsOf(Form3).Label6, "Differenz I-II", 40, 144, 0, 0},
        {ControlsOf(Form3).Label20, "", 152, 144, 0, 0},
        {ControlsOf(Form3).Label21, "", 216, 144, 0, 0},
        {ControlsOf(Form3).Label11, "V", 24, 160, 0, 0},
        {ControlsOf(Form3).Label27, "Summe III+IV", 40, 160, 0, 0},
        {ControlsOf(Form3).Label22, "", 152, 160, 0, 0},
        {ControlsOf(Form3).Label23, "", 216, 160, 0, 0},
        {ControlsOf(Form3).Label12, "VI", 24, 200, 0, 0},
        {ControlsOf(Form3).Label5, "Velastro", 40, 200, 0, 0},
        {ControlsOf(Form3).Edit3, "", 152, 200, 49, 21},
        {ControlsOf(Form3).Edit4, "", 216, 200, 65, 21},
        {ControlsOf(Form3).Label13, "VII", 24, 224, 0, 0},
        {ControlsOf(Form3).Label7, "Differenz V-VI", 40, 224, 0, 0},
        {ControlsOf(Form3).Label24, "", 152, 224, 0, 0},
        {ControlsOf(Form3).Label25, "", 216, 224, 0, 0},
        {ControlsOf(Form3).Label28, "Gewünschtes Ergeb.", 312, 48, 0, 0},
        {ControlsOf(Form3).Edit5, "", 312, 64, 65, 21},
        {ControlsOf(Form3).Label32, "Mpts", 384, 64, 0, 0},
        {ControlsOf(Form3).Label29, "Größe der results.txt", 312, 96, 0, 0},
        {ControlsOf(Form3).Edit6, "", 312, 112, 65, 21},
        {ControlsOf(Form3).Label33, "Mpts", 384, 112, 0, 0},
        {ControlsOf(Form3).Label34, "Bei Programmende", 312, 144, 0, 0},
        {ControlsOf(Form3).Label35, "zu Gl. VI addieren?", 312, 160, 0, 0},
        {ControlsOf(Form3).CheckBox1, "Ja", 312, 176, 97, 17},
        {ControlsOf(Form3).BitBtn2, "Abbrechen", 304, 256, 73, 17},
        {ControlsOf(Form3).BitBtn1, "OK", 376, 256, 41, 17},
        {ControlsOf(Form3).Bevel1, "", 8, 40, 289, 233},
        {ControlsOf(Form3).Bevel8, "", 304, 40, 113, 161},
        {ControlsOf(Form3).Bevel2, "", 16, 72, 273, 65},
        {ControlsOf(Form3).Bevel3, "", 16, 136, 273, 49},
        {ControlsOf(Form3).Bevel4, "", 16, 192, 129, 49},
        {ControlsOf(Form3).Bevel6, "", 144, 192, 145, 49},
        {ControlsOf(Form3).Bevel7, "", 144, 48, 65, 193},
        {ControlsOf(Form3).Bevel5, "", 208, 48, 81, 193},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.w->metaObject()->className() + std::string(" ") + p.text + " at " + std::to_string(p.left) +
                     "," + std::to_string(p.top));
        EXPECT_EQ(p.w->x(), p.left);
        EXPECT_EQ(p.w->y(), p.top);
        if (p.width > 0) {
            EXPECT_EQ(p.w->width(), p.width);
            EXPECT_EQ(p.w->height(), p.height);
        }
        if (*p.text) {
            QString caption;
            if (auto* l = qobject_cast<tk::Label*>(p.w))
                caption = l->Caption();
            else if (auto* b = qobject_cast<QAbstractButton*>(p.w))
                caption = b->text();
            EXPECT_EQ(T(caption), p.text);
        }
    }
    // The title bar holds its two labels and both buttons.
    for (QWidget* w : std::vector<QWidget*>{ControlsOf(Form3).Label2, ControlsOf(Form3).Label31,
                                            ControlsOf(Form3).Button6, ControlsOf(Form3).Button3})
        EXPECT_EQ(w->parentWidget(), ControlsOf(Form3).Panel2);
}

TEST_F(CalculatorWindow, OpensOverTheMainWindowWithItsLooks)
{
    struct Look {
        const char* name;
        tk::BorderStyle border;
        int left, top, width, height;
        int32_t color, panelColor;
        bool titleButtons;
    };
    const std::vector<Look> looks = {
        {"single frame, buttons hidden", tk::BorderStyle::Single, 50, 60, 433, 308, 13160660, 13160660, false},
        {"no frame, buttons shown", tk::BorderStyle::None, 187, 96, 425, 281, 13285322, 12615935, true},
        {"own colours", tk::BorderStyle::None, 10, 20, 425, 281, 0x123456, 0x654321, true},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.name);
        Form1->SetBorderStyle(l.border);
        Form1->SetLeft(l.left);
        Form1->SetTop(l.top);
        Form1->SetHeight(l.height);
        Form1->SetWidth(l.width);
        Form1->SetColor(l.color);
        ControlsOf(Form1).Panel2->SetColor(l.panelColor);
        ControlsOf(Form1).Button3->setVisible(l.titleButtons);
        ControlsOf(Form1).Button6->setVisible(l.titleButtons);
        Open();
        EXPECT_TRUE(Form3->isVisible());
        EXPECT_EQ(Form3->GetBorderStyle(), l.border);
        EXPECT_EQ(Form3->Left(), l.left);
        EXPECT_EQ(Form3->Top(), l.top);
        EXPECT_EQ(Form3->Width(), l.width);
        EXPECT_EQ(Form3->Height(), l.height);
        EXPECT_EQ(Form3->Color(), l.color);
        EXPECT_EQ(ControlsOf(Form3).Panel2->Color(), l.panelColor);
        EXPECT_EQ(ControlsOf(Form3).Button3->isVisibleTo(Form3), l.titleButtons);
        EXPECT_EQ(ControlsOf(Form3).Button6->isVisibleTo(Form3), l.titleButtons);
        EXPECT_TRUE(Reports().empty());
        Form3->Button3Click();
    }
}

// ---------------------------------------------------------------------------
// "Ja" at exit.

namespace {
std::vector<std::string> FileLines(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(bytes.substr(from, at - from));
    return lines;
}
} // namespace

TEST_F(CalculatorWindow, JaAddsTheShownResultsTxtFiguresAtExit)
{
    struct Case {
        bool ja;
        const char* line29;
        const char* line32;
    };
    for (const Case& c : {Case{true, "125", "112,5"}, Case{false, "100", "100"}}) {
        SCOPED_TRACE(c.ja ? "ticked" : "clear");
        SetMain({"0", "0", "25", "12,5", "0", "0"});
        SetStored({0, 0, 100, 1000});
        Open();
        ControlsOf(Form3).CheckBox1->SetChecked(c.ja);
        Form3->BitBtn2Click();
        Form1->close();
        EXPECT_TRUE(Reports().empty());
        const std::vector<std::string> lines = FileLines(Path("mervo.rc"));
        ASSERT_EQ(lines.size(), 33u);
        EXPECT_EQ(lines[28], c.line29);
        EXPECT_EQ(lines[31], c.line32);
        // A fresh program for the next case.
        program.reset();
        Start();
        boxes.Clear();
    }
}
