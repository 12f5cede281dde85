#pragma once
// What a results window takes from the main window: a row's table, only to
// read it, whether a command is changing the tables, and the export of a
// row's results. The results windows know the main window only through this.
#include <QString>

class QWidget;

#include "core/results/result_table.h"

// The tabs of a results window.
enum class ResultsTab { List = 0, Chart = 1 };

class ResultsOwner {
public:
    // The table of a grid row (0 results.dat, 1 results.txt, 2 bunker.rst)
    // as it stands.
    virtual const kalvimo::FileTable& ResultsTable(int row) const = 0;
    // The row's file name ("results.dat").
    virtual QString ResultsFileName(int row) const = 0;
    // A command is changing the tables: nothing may read them until it ends.
    virtual bool TablesChanging() const = 0;
    // "Als CSV exportieren…" of the row, its file chooser over the window given.
    virtual void ExportResults(int row, QWidget* over) = 0;

protected:
    ~ResultsOwner() = default;
};
