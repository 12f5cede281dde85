#pragma once
// The results window of a grid row: its table's results as a list (tab
// "Liste": sortable by every column, filtered by the fields above it) and as
// a chart over their positions (tab "Verlauf"). It only reads the table,
// through the main window's methods (ResultsOwner); the main window holds it
// while a command changes the tables and shows it anew afterwards.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include "app/history_chart.h"
#include "app/results_model.h"
#include "app/results_owner.h"

class ResultsWindow : public QWidget {
    Q_OBJECT
public:
    ResultsWindow(ResultsOwner& owner, int row);

    // Shows the table as it stands now; Hold: it is about to change.
    void Refresh();
    void Hold();
    void ShowTab(ResultsTab tab);
    ResultsTab Tab() const;

    // Ctrl+C: the selected results as ResultsModel::CopyText, onto the clipboard.
    void CopySelection();
    // Applies the filter fields now (typing applies them after a short pause).
    void ApplyFilter();
    // "Diagramm speichern…": asks for the file and writes PNG or SVG by its ending.
    void SaveChart();

    // The parts, for the tests that use the window as a person does.
    ResultsModel* Model() const { return model_; }
    QTableView* List() const { return list_; }
    HistoryChart* Chart() const { return chart_; }
    QLineEdit* PercentField() const { return minPercent_; }
    QLineEdit* PointsField() const { return minPoints_; }
    QLineEdit* DesignField() const { return design_; }
    QPushButton* ExportButton() const { return export_; }
    QPushButton* SaveChartButton() const { return saveChart_; }
    QLabel* ListedLabel() const { return listed_; }
    QLabel* HoverLabel() const { return hover_; }
    QLabel* StatusLabel() const { return status_; }

private:
    void ShowTitle();
    void ShowListed();

    ResultsOwner& owner_;
    int row_;
    QTabWidget* tabs_;
    ResultsModel* model_;
    QTableView* list_;
    HistoryChart* chart_;
    QLineEdit *minPercent_, *minPoints_, *design_;
    QPushButton *export_, *saveChart_;
    QLabel *listed_, *hover_, *status_;
    QTimer filterPause_;
};
