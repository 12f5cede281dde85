// Help where the user looks: every control of the three windows (buttons,
// check boxes, radio buttons, fields, the colour swatches) and every figure
// the grids show has a short German tooltip; the rows' tooltips name their
// files' full paths and follow the folders set under "Optionen".
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolTip>

#include <set>
#include <string>
#include <vector>

#include "app/Unit2.h"
#include "app/Unit3.h"
#include "window_test_support.h"

namespace {

// Words of German that no English sentence uses; a tooltip holds at least one.
bool SoundsGerman(const QString& text)
{
    static const std::set<QString> words = {
        QStringLiteral("der"),    QStringLiteral("die"),      QStringLiteral("das"),      QStringLiteral("den"),
        QStringLiteral("dem"),    QStringLiteral("des"),      QStringLiteral("und"),      QStringLiteral("oder"),
        QStringLiteral("ein"),    QStringLiteral("eine"),     QStringLiteral("einen"),    QStringLiteral("einem"),
        QStringLiteral("wird"),   QStringLiteral("nach"),     QStringLiteral("aus"),      QStringLiteral("mit"),
        QStringLiteral("von"),    QStringLiteral("für"),      QStringLiteral("ist"),      QStringLiteral("sie"),
        QStringLiteral("nicht"),  QStringLiteral("bis"),      QStringLiteral("zu"),       QStringLiteral("im"),
        QStringLiteral("liest"),  QStringLiteral("sichert"),  QStringLiteral("schreibt"), QStringLiteral("zeigt"),
        QStringLiteral("öffnet"), QStringLiteral("schließt"), QStringLiteral("wählt"),
    };
    for (const QString& w : text.toLower().split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts))
        if (words.count(w))
            return true;
    return false;
}

// What a person reads of a control: its caption or its class.
std::string NameOf(const QWidget* w)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return "button '" + tk::S(b->text()) + "'";
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return "figure '" + tk::S(l->text()) + "'";
    if (qobject_cast<const QLineEdit*>(w))
        return "field '" + tk::S(qobject_cast<const QLineEdit*>(w)->text()) + "'";
    return w->metaObject()->className();
}

class TooltipsTest : public WindowTest {
protected:
    // Every button, check box, radio button and field of a window, hidden
    // or shown, and the other widgets given (swatches, figures).
    static std::vector<QWidget*> Controls(QWidget* window, std::initializer_list<QWidget*> more)
    {
        std::vector<QWidget*> out;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w))
                out.push_back(w);
        out.insert(out.end(), more);
        return out;
    }

    // One short German sentence (a row's two lines with its paths count as one).
    static void ExpectGoodTooltip(const QWidget* w)
    {
        SCOPED_TRACE(NameOf(w));
        const QString tip = w->toolTip();
        ASSERT_FALSE(tip.trimmed().isEmpty());
        EXPECT_TRUE(SoundsGerman(tip)) << tk::S(tip);
        QString words = tip;
        words.remove(QDir::toNativeSeparators(QDir::currentPath()));
        EXPECT_LE(words.size(), 160) << tk::S(tip);
        // "Gl. IV" is the calculator's row, not the end of a sentence.
        words.remove(QStringLiteral("Gl. "));
        const bool twoSentences = words.contains(QRegularExpression(QStringLiteral("[.!?] \\p{Lu}")));
        EXPECT_FALSE(twoSentences) << tk::S(tip);
    }

    std::string Working() const { return tk::S(QDir::toNativeSeparators(QDir::currentPath())); }
};

TEST_F(TooltipsTest, EveryControlOfTheMainWindowHasAShortGermanTooltip)
{
    TForm1& f = *Form1;
    const Form1Controls ui(f);
    const std::vector<QWidget*> controls =
        Controls(&f, {ui.Label9, ui.Label10, ui.Label11, ui.Label12, ui.Label13, ui.Label14, ui.Label15, ui.Label17,
                      ui.Label18, ui.Label19, ui.Label2, ui.Label3, ui.Label4, ui.Label24, ui.Label25, ui.Label26});
    // "_", "X", "Optionen", "Hilfe", the three boxes, the eight commands and
    // the target field; ten figures and six ranking marks.
    EXPECT_EQ(controls.size(), 16u + 16u);
    for (const QWidget* w : controls)
        ExpectGoodTooltip(w);
}

TEST_F(TooltipsTest, EveryControlOfTheOptionsWindowHasAShortGermanTooltip)
{
    TForm2& f = *Form2;
    const Form2Controls ui(f);
    const std::vector<QWidget*> controls = Controls(&f, {ui.Panel1, ui.Panel3});
    // "_", "X", six fields, two "…", two colour buttons, three styles, OK, "Abbrechen", two swatches.
    EXPECT_EQ(controls.size(), 19u);
    for (const QWidget* w : controls)
        ExpectGoodTooltip(w);
}

TEST_F(TooltipsTest, EveryControlOfTheCalculatorHasAShortGermanTooltip)
{
    TForm3& f = *Form3;
    const Form3Controls ui(f);
    const std::vector<QWidget*> controls = Controls(&f, {ui.Label16, ui.Label17, ui.Label18, ui.Label19, ui.Label20,
                                                         ui.Label21, ui.Label22, ui.Label23, ui.Label24, ui.Label25});
    // "_", "X", six fields, "Ja", OK, "Abbrechen", ten figures.
    EXPECT_EQ(controls.size(), 21u);
    for (const QWidget* w : controls)
        ExpectGoodTooltip(w);
}

TEST_F(TooltipsTest, TheRowsNameTheirFilesFullPathsInTheFoldersInEffect)
{
    struct Case {
        const char* what;
        QString source, dest; // the folder fields' texts at OK
        std::string sourceDir, destDir;
    };
    const std::string working = Working();
    // "/srv/in" in full: on Windows on the working folder's drive ("C:\\srv\\in\\").
    const std::string root = wt::Text(QDir::toNativeSeparators(QDir::rootPath()));
    const std::string in = root + "srv" + wt::kSep + "in" + wt::kSep, out = root + "srv" + wt::kSep + "out" + wt::kSep;
    const Case cases[] = {
        {"the working folder", QString(), QString(), working + wt::kSep, working + wt::kSep},
        {"two folders", QStringLiteral("/srv/in"), QStringLiteral("/srv/out"), in, out},
        {"a relative folder", QStringLiteral("hier"), QStringLiteral("/srv/out"),
         working + wt::kSep + "hier" + wt::kSep, out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.source.isNull()) {
            Form2->Open();
            ControlsOf(Form2).Edit1->SetText(c.source);
            ControlsOf(Form2).Edit2->SetText(c.dest);
            ControlsOf(Form2).BitBtn1->click();
        }
        for (const auto& [box, file] : {std::pair{ControlsOf(Form1).CheckBox1, "results.dat"},
                                        std::pair{ControlsOf(Form1).CheckBox2, "results.txt"},
                                        std::pair{ControlsOf(Form1).CheckBox3, "bunker.rst"}}) {
            SCOPED_TRACE(file);
            EXPECT_EQ(wt::Text(box->toolTip()), std::string("Angekreuzt: „Daten lesen“ liest ") + c.sourceDir + file +
                                                    ",\n„Daten sichern“ schreibt " + c.destDir + file + ".");
        }
    }
}

TEST_F(TooltipsTest, TheCommandsSayWhatTheyWrite)
{
    struct Case {
        QWidget* control;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {ControlsOf(Form1).Btn_genResults, {"results.txt", "Bunker", "Upload-Menge", "Zielgröße", "„Daten sichern“"}},
        {ControlsOf(Form1).Button2, {"250", "results.dat", "results.dup"}},
        {ControlsOf(Form1).Button7, {"1000", "results.dat", "top1k.dat"}},
        {ControlsOf(Form1).Button3, {"mervo.rc"}},
        {ControlsOf(Form2).BitBtn1, {"mervo.rc"}},
        {ControlsOf(Form3).CheckBox1, {"results.txt", "Gl. VI", "mervo.rc"}},
        {ControlsOf(Form3).Edit6, {"results.txt", "Zielgröße"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.control));
        const std::string tip = wt::Text(c.control->toolTip());
        for (const std::string& n : c.named)
            EXPECT_NE(tip.find(n), std::string::npos) << "'" << n << "' not in: " << tip;
    }
}

TEST_F(TooltipsTest, ALongTooltipIsShownWrappedAndItsTextStaysPlain)
{
    Form1->move(100, 100);
    Form1->Show();
    tk::Button* button = ControlsOf(Form1).Btn_genResults;
    const QString plain = button->toolTip();
    ASSERT_GT(plain.size(), 100);
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &help);

    const QWidget* shown = nullptr;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QByteArray(w->metaObject()->className()) == "QTipLabel")
            shown = w;
    ASSERT_NE(shown, nullptr) << "no tooltip came up";
    const auto* label = qobject_cast<const QLabel*>(shown);
    ASSERT_NE(label, nullptr);
    // The words of the tooltip in lines of a readable length: far narrower
    // than the text on one line, and not a column of single words either.
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.join(QLatin1Char(' ')), plain);
    EXPECT_GE(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 64) << tk::S(line);
    const int oneLine = label->fontMetrics().horizontalAdvance(plain);
    EXPECT_LT(shown->width(), oneLine * 2 / 3);
    EXPECT_GT(shown->width(), oneLine / 4);
    EXPECT_EQ(button->toolTip(), plain);
    QToolTip::hideText();
    Form1->Hide();
}

} // namespace
