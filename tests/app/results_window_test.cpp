// The results window of a grid row: opened from the row's menu and by a
// double-click on its figures (not while the row holds no results), its
// list over the table with its own sort and filter, Ctrl+C, the CSV export,
// the chart with its hover text, zoom and saved pictures, and how it
// follows the commands that change the table.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "app/results_window.h"
#include "core/results/export.h"

#include "window_test_support.h"

namespace {

using wt::Result;
using wt::Score;

struct Entry {
    std::string design;
    double percent;
    int tenths;
};

// Five results: percentages and points in different orders, one score line
// twice (d2 and d5), a design line with a comma and one with a tab.
const std::vector<Entry> kDat = {{"d1 alpha", 11.5, 40},
                                 {"d2,beta", 14.25, 10},
                                 {"d3\tgamma", 9.75, 80},
                                 {"d4 alpha", 13.0, 20},
                                 {"d5 delta", 14.25, 10}};
const std::vector<Entry> kTxt = {{"t1", 12.0, 5}, {"t2", 13.0, 5}, {"t3", 11.0, 9}};
const std::vector<Entry> kBunker = {{"b1", 12.5, 15}, {"b2", 10.5, 25}};

class ResultsWindowTest : public WindowTest {
protected:
    void ReadAll()
    {
        WriteResults("results.dat", wt::AsResults(kDat));
        WriteResults("results.txt", wt::AsResults(kTxt));
        WriteResults("bunker.rst", wt::AsResults(kBunker));
        ControlsOf(Form1).CheckBox1->SetChecked(true);
        Read();
        ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }

    // A row's figure labels, where the double-click opens the window.
    std::vector<tk::Label*> FiguresOf(int row)
    {
        const Form1Controls f(*Form1);
        const std::vector<std::vector<tk::Label*>> rows = {
            {f.Label9, f.Label10, f.Label11}, {f.Label13, f.Label14, f.Label15}, {f.Label17, f.Label18, f.Label19}};
        return rows.at(static_cast<size_t>(row));
    }

    // A double-click as the mouse gives it: on the widget, passed on to the window.
    static void DoubleClick(QWidget* w, QPoint at = QPoint(2, 2))
    {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }

    // The entries of a row's menu as "caption:on" / "caption:off".
    std::vector<std::string> MenuEntries(int row)
    {
        std::unique_ptr<QMenu> menu(Form1->RowMenu(row));
        std::vector<std::string> out;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                out.push_back(tk::S(a->text()) + (a->isEnabled() ? ":on" : ":off"));
        return out;
    }

    // Chooses the menu entry of the row as a person does: the right mouse
    // button on the row's first figure, then the entry.
    void ChooseFromMenu(int row, const QString& caption)
    {
        QWidget* figure = FiguresOf(row).front();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), figure->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(figure, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no menu came up";
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                chosen = a;
        ASSERT_NE(chosen, nullptr) << tk::S(caption);
        chosen->trigger();
        menu->close();
        // The entry's command runs once the menu is done.
        QCoreApplication::processEvents();
    }

    // The list's column as the window shows it, row by row.
    static std::vector<std::string> Column(const ResultsWindow& w, int column)
    {
        std::vector<std::string> out;
        const ResultsModel& m = *w.Model();
        for (int r = 0; r < m.rowCount(); ++r)
            out.push_back(tk::S(m.data(m.index(r, column)).toString()));
        return out;
    }

    static void ClickHeader(ResultsWindow& w, int column)
    {
        QHeaderView* header = w.List()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(header->viewport()->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(header->viewport()->mapToGlobal(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &release);
    }

    ResultsWindow& OpenDat()
    {
        Form1->OpenResults(0, ResultsTab::List);
        ResultsWindow* w = Form1->ResultsWindowOf(0);
        EXPECT_NE(w, nullptr);
        return *w;
    }
};

TEST_F(ResultsWindowTest, EachRowOpensItsWindowByDoubleClickAndByItsMenu)
{
    ReadAll();
    const char* const titles[] = {"results.dat – 5 Results", "results.txt – 3 Results", "bunker.rst – 2 Results"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(titles[row]);
        EXPECT_EQ(MenuEntries(row),
                  (std::vector<std::string>{"Results ansehen…:on", "Verlauf…:on", "Als CSV exportieren…:on",
                                            "Aus anderem Ordner hinzufügen…:on"}));
        DoubleClick(FiguresOf(row)[static_cast<size_t>(row)]);
        ResultsWindow* w = Form1->ResultsWindowOf(row);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isWindow());
        EXPECT_EQ(wt::Text(w->windowTitle()), titles[row]);
        EXPECT_EQ(w->Tab(), ResultsTab::List);
        w->hide();
        ChooseFromMenu(row, QStringLiteral("Verlauf…"));
        EXPECT_EQ(Form1->ResultsWindowOf(row), w) << "one window per row, used again";
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->Tab(), ResultsTab::Chart);
        ChooseFromMenu(row, QStringLiteral("Results ansehen…"));
        EXPECT_EQ(w->Tab(), ResultsTab::List);
    }
}

// The menu's last entry merges the row's file of another folder into the
// row's table (one result of it is there already).
TEST_F(ResultsWindowTest, TheRowMenuAddsTheResultsOfAnotherFolder)
{
    ReadAll();
    std::filesystem::create_directories(Path("rechner2"));
    wt::WriteResults(Path("rechner2/results.txt"), wt::AsResults(std::vector<Entry>{kTxt[1], kBunker[0], kBunker[1]}));
    boxes.Clear();
    boxes.QueueFolder(tk::Q(Path("rechner2")));
    ChooseFromMenu(1, QStringLiteral("Aus anderem Ordner hinzufügen…"));
    ASSERT_EQ(boxes.entries.size(), 2u) << wt::Describe(boxes);
    EXPECT_EQ(boxes.entries[0].kind, tk::RecordingDialogs::Kind::FolderPick);
    EXPECT_EQ(boxes.entries[1].kind, tk::RecordingDialogs::Kind::Message);
    EXPECT_EQ(wt::Text(boxes.entries[1].text), "2 Results hinzugefügt, 1 war schon da.");
    EXPECT_EQ(Form1->Store().Txt.Figures.Count, 5);
}

// Chosen with the keyboard, the entries that open a chooser do their work
// and the menu goes (their commands run once the menu is done with the key:
// a real chooser's event loop deletes the closed menu).
TEST_F(ResultsWindowTest, AnEntryChosenByKeyRunsAfterTheMenuIsDone)
{
    ReadAll();
    std::filesystem::create_directories(Path("rechner2"));
    wt::WriteResults(Path("rechner2/results.txt"), wt::AsResults(std::vector<Entry>{kBunker[0]}));
    for (const char* caption : {"Aus anderem Ordner hinzufügen…", "Als CSV exportieren…"}) {
        SCOPED_TRACE(caption);
        boxes.Clear();
        boxes.QueueFolder(tk::Q(Path("rechner2")));
        boxes.QueueSaveFile(tk::Q(Path("out.csv")));
        QWidget* figure = FiguresOf(1).front();
        QContextMenuEvent open(QContextMenuEvent::Keyboard, QPoint(2, 2), figure->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(figure, &open);
        QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_FALSE(menu.isNull()) << "no menu came up";
        for (QAction* a : menu->actions())
            if (a->text() == QString::fromUtf8(caption))
                menu->setActiveAction(a);
        ASSERT_NE(menu->activeAction(), nullptr);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
        QCoreApplication::processEvents();
        EXPECT_TRUE(menu.isNull()) << "the menu stays";
        ASSERT_FALSE(boxes.entries.empty()) << wt::Describe(boxes);
    }
    EXPECT_EQ(Form1->Store().Txt.Figures.Count, 4);
    EXPECT_EQ(wt::ReadBytes(Path("out.csv")).substr(0, 32), "position,percent,points,design\r\n");
}

TEST_F(ResultsWindowTest, ADoubleClickOpensOnlyOnARowsFigures)
{
    ReadAll();
    struct Case {
        const char* where;
        QPoint at; // in the main window
        int opens; // the row whose window opens, -1 for none
    };
    const Case cases[] = {
        {"the frame of results.txt's points", {300, 120}, 1},
        {"between bunker.rst's figures", {250, 150}, 2},
        {"left of results.dat's figures", {100, 86}, -1},
        {"the column \"Dups\"", {380, 86}, -1},
        {"below the rows", {250, 175}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        DoubleClick(Form1, c.at);
        for (int row = 0; row < 3; ++row) {
            ResultsWindow* w = Form1->ResultsWindowOf(row);
            EXPECT_EQ(w != nullptr && w->isVisible(), row == c.opens) << row;
            if (w)
                w->hide();
        }
    }
    const std::string tip = wt::Text(FiguresOf(0)[0]->toolTip());
    EXPECT_NE(tip.find("\nDoppelklick: Results ansehen; rechte Maustaste: weitere Befehle"), std::string::npos) << tip;
}

TEST_F(ResultsWindowTest, NothingOpensForARowWithoutResults)
{
    // Adding from another folder stays open: it says itself what a row
    // needs before it takes results.
    const std::vector<std::string> off = {"Results ansehen…:off", "Verlauf…:off", "Als CSV exportieren…:off",
                                          "Aus anderem Ordner hinzufügen…:on"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(MenuEntries(row), off) << row;
        DoubleClick(FiguresOf(row).front());
        EXPECT_EQ(Form1->ResultsWindowOf(row), nullptr) << row;
    }
    // results.dat not ticked: only the two others are read.
    WriteResults("results.dat", wt::AsResults(kDat));
    WriteResults("results.txt", wt::AsResults(kTxt));
    Read();
    EXPECT_EQ(MenuEntries(0), off);
    EXPECT_EQ(MenuEntries(2), off) << "bunker.rst is not there";
    EXPECT_EQ(MenuEntries(1)[0], "Results ansehen…:on");
    DoubleClick(FiguresOf(0)[1]);
    EXPECT_EQ(Form1->ResultsWindowOf(0), nullptr);
    EXPECT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
}

TEST_F(ResultsWindowTest, TheMainWindowStaysAsItWas)
{
    ReadAll();
    std::vector<QRect> before;
    for (const QWidget* w : Form1->findChildren<QWidget*>())
        before.push_back(w->geometry());
    const QSize size = Form1->size();
    Form1->OpenResults(0, ResultsTab::List);
    Form1->OpenResults(1, ResultsTab::Chart);
    std::vector<QRect> after;
    for (const QWidget* w : Form1->findChildren<QWidget*>())
        after.push_back(w->geometry());
    // The row menus are windows of their own and the results windows no
    // children of the main window: the same controls in the same places.
    EXPECT_EQ(after, before);
    EXPECT_EQ(Form1->size(), size);
}

TEST_F(ResultsWindowTest, TheListShowsTheTableAndMarksRepeatedScoreLines)
{
    ReadAll();
    ResultsWindow& w = OpenDat();
    EXPECT_EQ(Column(w, 0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Column(w, 1), (std::vector<std::string>{"11,5", "14,25", "9,75", "13", "14,25"}));
    EXPECT_EQ(Column(w, 2), (std::vector<std::string>{"4", "1", "8", "2", "1"}));
    EXPECT_EQ(Column(w, 3), (std::vector<std::string>{"", "ja", "", "", "ja"}));
    EXPECT_EQ(Column(w, 4), (std::vector<std::string>{"d1 alpha", "d2,beta", "d3 gamma", "d4 alpha", "d5 delta"}));
    const ResultsModel& m = *w.Model();
    EXPECT_EQ(wt::Text(m.data(m.index(1, 4), Qt::ToolTipRole).toString()), "d2,beta");
    EXPECT_EQ(wt::Text(m.headerData(3, Qt::Horizontal).toString()), "Doppelt");
    EXPECT_EQ(wt::Text(w.ListedLabel()->text()), "5 von 5 Results");
}

TEST_F(ResultsWindowTest, AHeaderClickSortsTheListAndLeavesTheTable)
{
    ReadAll();
    ResultsWindow& w = OpenDat();
    const std::string tableBefore = wt::TableBytes(Store().Dat.Table, 5);
    // Each column's value of a result, compared the plain way.
    const auto repeated = [](size_t i) {
        return std::count_if(kDat.begin(), kDat.end(), [&](const Entry& e) {
                   return Score(e.percent, e.tenths) == Score(kDat[i].percent, kDat[i].tenths);
               }) > 1;
    };
    const std::function<bool(size_t, size_t)> less[] = {
        [](size_t a, size_t b) { return a < b; },
        [](size_t a, size_t b) { return kDat[a].percent < kDat[b].percent; },
        [](size_t a, size_t b) { return kDat[a].tenths < kDat[b].tenths; },
        [&](size_t a, size_t b) { return repeated(a) < repeated(b); },
        [](size_t a, size_t b) { return kDat[a].design < kDat[b].design; },
    };
    for (int column = 0; column < 5; ++column) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(std::to_string(column) + (descending ? " descending" : " ascending"));
            // A click on another column first, then one on this column sorts
            // it ascending, a second one descending.
            ClickHeader(w, column == 1 ? 2 : 1);
            ClickHeader(w, column);
            if (descending)
                ClickHeader(w, column);
            EXPECT_EQ(w.List()->horizontalHeader()->sortIndicatorSection(), column);
            EXPECT_EQ(w.List()->horizontalHeader()->sortIndicatorOrder(),
                      descending ? Qt::DescendingOrder : Qt::AscendingOrder);
            // Equal values stay in the table's order either way.
            std::vector<size_t> order = {0, 1, 2, 3, 4};
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return descending ? less[column](b, a) : less[column](a, b); });
            std::vector<std::string> expected;
            for (const size_t i : order)
                expected.push_back(std::to_string(i + 1));
            EXPECT_EQ(Column(w, 0), expected);
        }
    }
    EXPECT_EQ(wt::TableBytes(Store().Dat.Table, 5), tableBefore);
}

TEST_F(ResultsWindowTest, EachFilterListsWhatAPlainComputationKeeps)
{
    ReadAll();
    ResultsWindow& w = OpenDat();
    // A field's text and what it means; NAN: no number, the field is red
    // and lets every result through.
    struct Field {
        const char* text;
        double value;
    };
    struct Case {
        Field percent, points; // points in Mpts
        const char* design;
    };
    const double none = -1e9, bad = std::nan("");
    const Case cases[] = {
        {{"", none}, {"", none}, ""},       {{"12", 12}, {"", none}, ""},      {{"13,0", 13}, {"", none}, ""},
        {{"14,25", 14.25}, {"", none}, ""}, {{"", none}, {"2", 2}, ""},        {{"", none}, {"1,5", 1.5}, ""},
        {{"", none}, {"", none}, "alpha"},  {{"", none}, {"", none}, "ALPHA"}, {{"11", 11}, {"2", 2}, "alpha"},
        {{"x", bad}, {"", none}, ""},       {{"", none}, {"zwei", bad}, "d"},  {{"99", 99}, {"", none}, ""},
        {{" 9,75 ", 9.75}, {"8", 8}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.percent.text) + " | " + c.points.text + " | " + c.design);
        w.PercentField()->setText(QString::fromUtf8(c.percent.text));
        w.PointsField()->setText(QString::fromUtf8(c.points.text));
        w.DesignField()->setText(QString::fromUtf8(c.design));
        w.ApplyFilter();
        std::vector<std::string> expected;
        for (size_t i = 0; i < kDat.size(); ++i) {
            const Entry& e = kDat[i];
            if (!std::isnan(c.percent.value) && e.percent < c.percent.value)
                continue;
            if (!std::isnan(c.points.value) && e.tenths < c.points.value * 10)
                continue;
            if (e.design.find(c.design) == std::string::npos)
                continue;
            expected.push_back(std::to_string(i + 1));
        }
        EXPECT_EQ(Column(w, 0), expected);
        EXPECT_EQ(wt::Text(w.ListedLabel()->text()), std::to_string(expected.size()) + " von 5 Results");
        EXPECT_EQ(w.PercentField()->styleSheet().isEmpty(), !std::isnan(c.percent.value));
        EXPECT_EQ(w.PointsField()->styleSheet().isEmpty(), !std::isnan(c.points.value));
    }
    // A filter and a sort together: the sort orders what the filter keeps.
    w.PercentField()->setText(QStringLiteral("11"));
    w.PointsField()->clear();
    w.DesignField()->clear();
    w.ApplyFilter();
    ClickHeader(w, 2);
    EXPECT_EQ(Column(w, 0), (std::vector<std::string>{"2", "5", "4", "1"}));
}

TEST_F(ResultsWindowTest, CtrlCCopiesTheSelectedResultsInTheListsOrder)
{
    ReadAll();
    ResultsWindow& w = OpenDat();
    ClickHeader(w, 1); // by Muon-%, ascending: 3 1 4 2 5
    QItemSelectionModel* selection = w.List()->selectionModel();
    for (const int row : {3, 0, 1})
        selection->select(w.Model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::clipboard()->clear();
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QApplication::sendEvent(w.List(), &copy);
    EXPECT_EQ(wt::Text(QApplication::clipboard()->text()), "3\t9,75\t8\td3 gamma\t9.750000 (8.0 Mpts)\n"
                                                           "1\t11,5\t4\td1 alpha\t11.500000 (4.0 Mpts)\n"
                                                           "2\t14,25\t1\td2,beta\t14.250000 (1.0 Mpts)\n");
    EXPECT_EQ(wt::Text(w.StatusLabel()->text()), "3 Results kopiert");
}

TEST_F(ResultsWindowTest, TheExportWritesTheWholeTableAsCsvInFileOrder)
{
    ReadAll();
    // Cancelled: nothing is written.
    ChooseFromMenu(0, QStringLiteral("Als CSV exportieren…"));
    ASSERT_EQ(boxes.saveFileRequests.size(), 1u);
    EXPECT_EQ(wt::Text(boxes.saveFileRequests[0].caption), "Als CSV exportieren");
    EXPECT_EQ(wt::Text(boxes.saveFileRequests[0].filter), "CSV-Dateien (*.csv)");
    EXPECT_EQ(wt::Text(boxes.saveFileRequests[0].start),
              wt::Text(QDir::toNativeSeparators(QDir::currentPath())) + wt::kSep + "results.dat.csv");
    EXPECT_EQ(wt::Listing(Path("")), "bunker.rst results.dat results.txt");

    boxes.QueueSaveFile(tk::Q(Path("out.csv")));
    ChooseFromMenu(0, QStringLiteral("Als CSV exportieren…"));
    EXPECT_EQ(wt::ReadBytes(Path("out.csv")), "position,percent,points,design\r\n"
                                              "1,11.5,4,d1 alpha\r\n"
                                              "2,14.25,1,\"d2,beta\"\r\n"
                                              "3,9.75,8,d3\tgamma\r\n"
                                              "4,13,2,d4 alpha\r\n"
                                              "5,14.25,1,d5 delta\r\n");
    EXPECT_EQ(wt::Text(ControlsOf(Form1).Label23), "out.csv: 5 Results gesichert");

    // From the window's own button, after a ranking: the table's new order.
    ControlsOf(Form1).CheckBox2->SetChecked(false);
    ControlsOf(Form1).CheckBox3->SetChecked(false);
    Press(ControlsOf(Form1).Button5); // by points
    ResultsWindow& w = OpenDat();
    boxes.QueueSaveFile(tk::Q(Path("ranked.csv")));
    w.ExportButton()->click();
    EXPECT_EQ(boxes.saveFileRequests.back().owner, &w);
    EXPECT_EQ(wt::ReadBytes(Path("ranked.csv")), "position,percent,points,design\r\n"
                                                 "1,9.75,8,d3\tgamma\r\n"
                                                 "2,11.5,4,d1 alpha\r\n"
                                                 "3,13,2,d4 alpha\r\n"
                                                 "4,14.25,1,\"d2,beta\"\r\n"
                                                 "5,14.25,1,d5 delta\r\n");

    // The chooser opens beside the file in the source folder, a relative one
    // taken from the working folder.
    Form1->Run().Settings.SourceDir = "quelle" + wt::kSep;
    ChooseFromMenu(1, QStringLiteral("Als CSV exportieren…"));
    EXPECT_EQ(wt::Text(boxes.saveFileRequests.back().start), wt::Text(QDir::toNativeSeparators(QDir::currentPath())) +
                                                                 wt::kSep + "quelle" + wt::kSep + "results.txt.csv");
}

TEST_F(ResultsWindowTest, AFailedExportIsReportedAndWritesNothing)
{
    ReadAll();
    // From the row's menu, and from the button of the results window.
    for (const bool fromWindow : {false, true}) {
        SCOPED_TRACE(fromWindow ? "the window's button" : "the row's menu");
        boxes.Clear();
        boxes.QueueSaveFile(tk::Q(Path("kein-ordner/out.csv")));
        if (fromWindow)
            OpenDat().ExportButton()->click();
        else
            ChooseFromMenu(0, QStringLiteral("Als CSV exportieren…"));
        ASSERT_EQ(boxes.entries.size(), 2u) << wt::Describe(boxes);
        EXPECT_EQ(boxes.entries[1].kind, tk::RecordingDialogs::Kind::ErrorReport) << wt::Describe(boxes);
        EXPECT_NE(wt::Text(boxes.entries[1].text).find("out.csv"), std::string::npos) << wt::Describe(boxes);
        EXPECT_FALSE(wt::Exists(Path("kein-ordner")));
    }
}

// Neither the export nor the saved chart replaces one of the program's own
// files, whatever name the chooser gives: a plain message says so, and the
// file keeps every byte (here the results the client appended since the read).
TEST_F(ResultsWindowTest, NoExportOrChartReplacesAResultFileOrTheSettings)
{
    ReadAll();
    wt::WriteBytes(Path("results.txt"), wt::ReadBytes(Path("results.txt")) + "t9\r\n" + wt::Score(9.5, 9) + "\r\n");
    wt::WriteBytes(Path("mervo.rc"), "Einstellungen\r\n");
    const auto snapshot = [this] {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(Path("")))
            if (e.is_regular_file())
                files[e.path().filename().string()] = wt::ReadBytes(e.path().string());
        return files;
    };
    const std::map<std::string, std::string> before = snapshot();
    struct Case {
        const char* how;
        const char* name;
    };
    const Case cases[] = {
        {"menu", "results.txt"}, {"window", "RESULTS.DAT"}, {"chart", "mervo.rc"}, {"chart", "bunker.rst"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + c.name);
        boxes.Clear();
        boxes.QueueSaveFile(tk::Q(Path(c.name)));
        if (std::string(c.how) == "menu")
            ChooseFromMenu(1, QStringLiteral("Als CSV exportieren…"));
        else if (std::string(c.how) == "window")
            OpenDat().ExportButton()->click();
        else
            OpenDat().SaveChartButton()->click();
        ASSERT_EQ(boxes.entries.size(), 2u) << wt::Describe(boxes);
        EXPECT_EQ(boxes.entries[1].kind, tk::RecordingDialogs::Kind::Message) << wt::Describe(boxes);
        EXPECT_EQ(wt::Text(boxes.entries[1].text), kalvimo::OwnFileMessage(Path(c.name)));
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(ResultsWindowTest, TheWindowFollowsARankingAndARemoval)
{
    // Ten results, two score lines twice: "Löschen" takes out two.
    std::vector<Entry> dat;
    for (int k = 0; k < 8; ++k)
        dat.push_back({"r" + std::to_string(k), 10.0 + k * 0.5, 10 + (k * 37) % 80});
    dat.push_back({"again0", dat[2].percent, dat[2].tenths});
    dat.push_back({"again1", dat[5].percent, dat[5].tenths});
    WriteResults("results.dat", wt::AsResults(dat));
    ControlsOf(Form1).CheckBox1->SetChecked(true);
    ControlsOf(Form1).CheckBox2->SetChecked(false);
    ControlsOf(Form1).CheckBox3->SetChecked(false);
    Read();
    ResultsWindow& w = OpenDat();
    EXPECT_EQ(wt::Text(w.windowTitle()), "results.dat – 10 Results");
    ASSERT_EQ(Column(w, 4).size(), 10u);
    EXPECT_EQ(Column(w, 4)[0], "r0");

    Press(ControlsOf(Form1).Button4); // by percentage
    EXPECT_FALSE(w.Model()->Held());
    // The list in the table's new order: the table itself, best first.
    ASSERT_EQ(Column(w, 4), wt::Designs(Store().Dat.Table, 10));
    EXPECT_EQ(Column(w, 1)[0], "13,5");
    EXPECT_EQ(Column(w, 3), (std::vector<std::string>{"", "", "ja", "ja", "", "", "ja", "ja", "", ""}));

    Press(ControlsOf(Form1).Button2); // "Löschen"
    EXPECT_EQ(Store().Dat.Figures.Count, 8);
    EXPECT_EQ(wt::Text(w.windowTitle()), "results.dat – 8 Results");
    EXPECT_EQ(Column(w, 4), wt::Designs(Store().Dat.Table, 8));
    EXPECT_EQ(Column(w, 3), std::vector<std::string>(8, ""));
    EXPECT_EQ(w.Chart()->ZoomLast(), 8);
}

TEST_F(ResultsWindowTest, TheWindowsFollowTheUploadSetBuilder)
{
    Generate("results.txt", 10, 2);
    Generate("bunker.rst", 200, 1);
    Read();
    Form1->OpenResults(1, ResultsTab::List);
    Form1->OpenResults(2, ResultsTab::Chart);
    ResultsWindow& txt = *Form1->ResultsWindowOf(1);
    ResultsWindow& bunker = *Form1->ResultsWindowOf(2);
    ControlsOf(Form1).Edit1->SetText(QStringLiteral("20"));
    Press(ControlsOf(Form1).Btn_genResults);
    ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    const int32_t inTxt = Store().Txt.Figures.Count, inBunker = Store().Bunker.Figures.Count;
    // All 210 results were poured into the bunker and a set taken out of it.
    ASSERT_EQ(inTxt + inBunker, 210);
    ASSERT_NE(inBunker, 200);
    EXPECT_EQ(wt::Text(txt.windowTitle()), "results.txt – " + std::to_string(inTxt) + " Results");
    EXPECT_EQ(wt::Text(bunker.windowTitle()), "bunker.rst – " + std::to_string(inBunker) + " Results");
    EXPECT_EQ(Column(txt, 4), wt::Designs(Store().Txt.Table, inTxt));
    EXPECT_EQ(Column(bunker, 4), wt::Designs(Store().Bunker.Table, inBunker));
    EXPECT_EQ(bunker.Chart()->ZoomLast(), inBunker);
}

TEST_F(ResultsWindowTest, WhileACommandRunsTheWindowReadsNothingAndTheEntriesAreOff)
{
    ReadAll();
    ResultsWindow& w = OpenDat();
    bool held = false, entriesOff = false;
    // "Daten lesen" again: its question whether to drop nothing comes
    // before the guard; the note of a read comes inside it.
    std::string bytes = wt::Bytes(wt::AsResults(kDat));
    bytes += "lonely design line\r\n";
    wt::WriteBytes(Path("results.dat"), bytes);
    boxes.OnNextBox([&] {
        held = w.Model()->Held() && w.Model()->rowCount() == 0;
        entriesOff = MenuEntries(0)[0] == "Results ansehen…:off";
    });
    Read();
    ASSERT_FALSE(boxes.entries.empty()) << "the read said nothing of the last line";
    EXPECT_TRUE(held);
    EXPECT_TRUE(entriesOff);
    EXPECT_FALSE(w.Model()->Held());
    EXPECT_EQ(w.Model()->rowCount(), Store().Dat.Figures.Count);
}

TEST_F(ResultsWindowTest, TheChartNamesTheResultUnderTheMouseAndZooms)
{
    ReadAll();
    Form1->OpenResults(0, ResultsTab::Chart);
    ResultsWindow& w = *Form1->ResultsWindowOf(0);
    HistoryChart& chart = *w.Chart();
    chart.resize(700, 420);
    const QRectF area = chart.PercentArea();
    // Five results in far more pixel columns: each column holds one result.
    const auto xOf = [&](int position) { return area.left() + (position - 0.5) / 5.0 * area.width(); };
    const auto move = [&](QPointF at) {
        QMouseEvent event(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &event);
    };
    move(QPointF(xOf(3), area.center().y()));
    EXPECT_EQ(wt::Text(chart.HoverText()), "Nr. 3: 9,75 % · 8 Mpts");
    EXPECT_EQ(wt::Text(w.HoverLabel()->text()), "Nr. 3: 9,75 % · 8 Mpts");
    move(QPointF(xOf(2), area.top() + 2));
    EXPECT_EQ(wt::Text(chart.HoverText()), "Nr. 2: 14,25 % · 1 Mpts");
    move(QPointF(area.left() - 20, area.center().y()));
    EXPECT_EQ(wt::Text(chart.HoverText()), "");

    // Dragging from result 2 to result 4 shows those three; a double-click all again.
    const auto mouse = [&](QEvent::Type type, double x, Qt::MouseButtons buttons) {
        const QPointF at(x, area.center().y());
        QMouseEvent event(type, at, chart.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&chart, &event);
    };
    mouse(QEvent::MouseButtonPress, xOf(2), Qt::LeftButton);
    mouse(QEvent::MouseMove, xOf(4), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, xOf(4), Qt::NoButton);
    EXPECT_EQ(chart.ZoomFirst(), 2);
    EXPECT_EQ(chart.ZoomLast(), 4);
    const double zoomedX = area.left() + 0.5 / 3.0 * area.width();
    move(QPointF(zoomedX, area.center().y()));
    EXPECT_EQ(wt::Text(chart.HoverText()), "Nr. 2: 14,25 % · 1 Mpts");
    mouse(QEvent::MouseButtonDblClick, xOf(3), Qt::LeftButton);
    EXPECT_EQ(chart.ZoomFirst(), 1);
    EXPECT_EQ(chart.ZoomLast(), 5);
}

TEST_F(ResultsWindowTest, TheChartIsSavedAsWellFormedSvgAndAsPng)
{
    ReadAll();
    Form1->OpenResults(0, ResultsTab::Chart);
    ResultsWindow& w = *Form1->ResultsWindowOf(0);
    w.Chart()->resize(640, 400);
    // Results 4 and 5 (13 and 14,25 %, 2 and 1 Mpts): axes with decimal places.
    w.Chart()->ZoomTo(4, 5);
    boxes.QueueSaveFile(tk::Q(Path("verlauf.svg")));
    boxes.QueueSaveFile(tk::Q(Path("verlauf.png")));
    w.SaveChartButton()->click();
    w.SaveChartButton()->click();
    ASSERT_EQ(boxes.saveFileRequests.size(), 2u);
    EXPECT_EQ(wt::Text(boxes.saveFileRequests[0].caption), "Diagramm speichern");
    EXPECT_EQ(wt::Text(boxes.saveFileRequests[0].filter), "PNG-Bilder (*.png);;SVG-Bilder (*.svg)");
    EXPECT_EQ(wt::Text(boxes.saveFileRequests[0].start),
              wt::Text(QDir::toNativeSeparators(QDir::currentPath())) + wt::kSep + "results.dat-verlauf.png");

    const std::string svg = wt::ReadBytes(Path("verlauf.svg"));
    QXmlStreamReader xml(QByteArray::fromStdString(svg));
    int polylines = 0, lines = 0;
    QStringList texts;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QStringLiteral("polyline"))
            ++polylines;
        else if (xml.name() == QStringLiteral("line"))
            ++lines;
        else if (xml.name() == QStringLiteral("text"))
            texts << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << tk::S(xml.errorString());
    EXPECT_EQ(polylines, 1) << "the best so far";
    EXPECT_GE(lines, 5) << "a line per result";
    for (const char* label : {"Muon-%", "Position", "Punkte (Mpts)", "Anzahl", "Bestes bisher"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(label))) << label;
    // Axis numbers with decimal commas, none with a dot.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.contains(QLatin1Char(',')); }));
    EXPECT_FALSE(
        std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.contains(QLatin1Char('.')); }));

    const std::string png = wt::ReadBytes(Path("verlauf.png"));
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    QImage image;
    ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(png), "PNG"));
    EXPECT_EQ(image.size(), QSize(640, 400) * w.devicePixelRatio());
}

} // namespace
