#pragma once
// The main window: the result grid, the command buttons and their commands.
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "app/command_guard.h"
#include "app/look.h"
#include "app/main_window.h"
#include "app/results_owner.h"
#include "core/host.h"
#include "core/ranking/rank_table.h"
#include "core/commands/outcome.h"
#include "core/results/result_table.h"
#include "core/settings/settings_values.h"
#include "core/storage/save_plan.h"
#include "core/storage/save_set.h"
#include "core/storage/seen_files.h"
#include "core/storage/table_files.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/painted.h"

class QMenu;
class ResultsWindow;
class TForm2;
class TForm3;
namespace kalvimo {
enum class UploadStep;
struct TableReadOutcome;
} // namespace kalvimo

class TForm1 : public tk::Form, public MainWindow, public GuardedWindow, public ResultsOwner {
    Q_OBJECT
public:
    // Creates the window; its creation handler reads the settings file of
    // the working folder and applies the appearance style.
    TForm1();
    ~TForm1() override;

    // The side windows, created after this one; set before the window is used.
    void SetSideWindows(TForm2* form2, TForm3* form3);
    TForm2* Form2() const { return form2_; }
    TForm3* Form3() const { return form3_; }

    // What the side windows take from this one (MainWindow).
    int Left() const override { return tk::Form::Left(); }
    int Top() const override { return tk::Form::Top(); }
    void SetLeft(int left) override { tk::Form::SetLeft(left); }
    void SetTop(int top) override { tk::Form::SetTop(top); }
    QString TitleText() const override;
    WindowLook Look() const override;
    void ApplyLook(const WindowLook& look) override;
    ShownFigureTexts ShownFigures() const override;
    // "Daten lesen" and "Daten sichern" name the source and destination
    // folder in effect in their tooltips, the rows their files' full paths
    // there; after the folders changed.
    void ShowFolders() override;
    // The target field "Mpts" of the upload set.
    QString TargetText() const override;
    void SetTargetText(const QString& text) override;

    // All result data of the run.
    kalvimo::ResultStore& Store() { return *store_; }
    // The run's state beside its tables: the settings values and what the
    // run knows of the files of its tables, shared with the core's commands.
    kalvimo::RunState& Run() override { return run_; }

    // The command guard's two steps (see CommandGuard, which every command
    // holds while it runs).
    void SaveAndDisableCommands() override;
    void RestoreCommands() override;
    // Empties the status texts Label23 and Label16 (and what a finished
    // write left in Label23).
    void ClearStatus() override;
    QWidget& Widget() override { return *this; }

    // Handlers.
    void FormCreate();
    void FormClose();
    void Button1Click();        // "Daten lesen"
    void Button4Click();        // "Sortieren" by percentage
    void Button5Click();        // "Sortieren" by points
    void Button2Click();        // "Löschen"
    void Button8Click();        // "Daten sichern"
    void Button7Click();        // "Top1k sichern"
    void Btn_genResultsClick(); // "results.txt"
    void Edit1KeyPress(tk::KeyChar& key);
    void Button9Click();     // "Rechner"
    void Btn_OptionsClick(); // "Optionen"
    void Btn_HelpClick();    // "Hilfe"
    void Button3Click();     // "X"
    void Button6Click();     // "_"

    // Adds to the row's table (RowDat, RowTxt, RowBunker) every result of
    // the file of its name in a folder the user picks that the table does not
    // hold yet, as a command; the table is then unsaved until "Daten
    // sichern". Only a row whose file "Daten lesen" read (or found missing)
    // in the source folder takes results (MayMergeInto); the folder merged
    // from is only read.
    void MergeFromFolder(int row);
    bool MayMergeInto(int row) const;
    // The menu of a grid row (its right mouse button): "Results ansehen…",
    // "Verlauf…", "Als CSV exportieren…"; its entries are disabled while the
    // row's table holds no results or a command runs. A new menu each time,
    // deleted when it closes.
    QMenu* RowMenu(int row);
    // Whether the row's results can be shown or exported now.
    bool RowHasResults(int row) const;
    // The row's results window on the tab given: made on first use, raised later.
    void OpenResults(int row, ResultsTab tab);
    // The row's results window, null until it was opened.
    ResultsWindow* ResultsWindowOf(int row) const;
    // What the results windows take from this one (ResultsOwner).
    const kalvimo::FileTable& ResultsTable(int row) const override;
    QString ResultsFileName(int row) const override;
    bool TablesChanging() const override { return tablesChanging_; }
    void ExportResults(int row, QWidget* over) override;

private:
    // Controls, as the window lays them out; the window's own methods show
    // and take what others need, and tests reach them through Form1Controls.
    friend struct Form1Controls;
    tk::Bevel *Bevel1, *Bevel2, *Bevel3, *Bevel4, *Bevel5, *Bevel6, *Bevel7, *Bevel8, *Bevel9, *Bevel10, *Bevel11,
        *Bevel12, *Bevel13, *Bevel14;
    tk::Panel* Panel2;
    tk::Label *Label1, *Label31;
    tk::Button *Button6, *Button3;
    tk::Button *Btn_Options, *Btn_Help;
    tk::Label *Label5, *Label6, *Label7, *Label8;
    tk::CheckBox *CheckBox1, *CheckBox2, *CheckBox3;
    tk::Label *Label9, *Label10, *Label11, *Label12;
    tk::Label *Label13, *Label14, *Label15;
    tk::Label *Label17, *Label18, *Label19;
    tk::Label *Label2, *Label3, *Label4, *Label24, *Label25, *Label26;
    tk::Gauge *Gauge1, *Gauge2, *Gauge3, *Gauge4, *Gauge5, *Gauge6;
    tk::Button *Button4, *Button5, *Button2, *Button1, *Button8, *Button7;
    tk::Label *Label23, *Label16;
    tk::Image* Image1;
    tk::Edit* Edit1;
    tk::Label* Label20;
    tk::Button *Btn_genResults, *Button9;
    tk::Label *Label21, *Label22;
    tk::Panel *Panel1, *Panel3;

public:
    // The eight command buttons in the order of CommandEnabled.
    std::array<tk::Button*, CommandCount> CommandButtons() const;
    // Their enabled states as the command guard saved and will set them.
    CommandStates& CommandEnabled() override { return commandEnabled_; }

    void MarkTxtAndBunkerLinked();
    // Finishes a save that was interrupted in the destination folder (and
    // the working folder), and tells the user. A destination folder of its
    // own is looked at only under its lock; while another Kalvimo holds it,
    // an interrupted save there is left for the next "Daten sichern".
    void RecoverInterruptedSaves();

signals:
    // The window has closed: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Row;
    Row RowAt(int index);
    void CreateControls();
    // The tooltips that do not name a folder.
    void CreateToolTips();
    void WireHandlers();
    // Runs a command, whose CommandGuard sets the buttons when it ends.
    // A close asked for meanwhile waits for the command's end and then goes
    // ahead, unless the command ended with an error shown: then the close
    // does not happen.
    void RunCommand(const std::function<void()>& body);
    // The file names of the rows whose tables changed since read or saved
    // (red caption); forRead: only the rows a read would replace.
    QStringList UnsavedFiles(bool forRead);
    // Asks before the tables of files are dropped, naming them and ending
    // with question; true to go ahead (at once when files is empty).
    bool MayDropUnsaved(const QStringList& files, const QString& question);
    void SortCommand(kalvimo::SortKey key);
    // Shows a row's figures once its file has been read, enables what the
    // read enables and shows the read's note.
    void ShowRead(int row, const kalvimo::TableReadOutcome& read, CommandGuard& guard);
    // The save: whether the grid's counts still show the tables.
    bool GridShowsTheTables();
    // The status line after a write, until the next command: what was
    // written; for several files their number, with each one in its tooltip.
    void ShowDone(const QStringList& done);
    // Shows what a command left for the user: a plain message or an error box.
    void ShowNotice(const kalvimo::Notice& notice);
    // A folder of the settings as the user reads it: the working folder when empty.
    static QString FolderInEffect(const std::string& folder);
    // The row's figures; its ranking marks and its caption (red: unsaved);
    // the caption alone.
    void ShowFigures(int row);
    void ShowState(int row);
    void ShowUnsaved(int row);
    // What the window shows as a step of the upload set builder begins or ends.
    void ShowUploadStep(kalvimo::UploadStep step);
    // Ranks the row's table by key, its gauge showing the progress.
    void RankRow(int row, kalvimo::SortKey key);
    void ApplyStartupStyle();
    // The right mouse button and the double-click on the grid's rows.
    void CreateRowMouse();
    // The open results windows while a command changes the tables, and after it.
    void HoldResults();
    void ShowResultsAnew();

    std::unique_ptr<kalvimo::ResultStore> store_;
    kalvimo::RunState run_;
    CommandStates commandEnabled_{};
    TForm2* form2_ = nullptr;
    TForm3* form3_ = nullptr;
    int commandsRunning_ = 0;
    bool closeAsked_ = false; // asked while a command ran
    bool closing_ = false;    // the close handler is asking or writing
    std::array<std::unique_ptr<ResultsWindow>, 3> results_;
    bool tablesChanging_ = false; // a command guard is held
};
