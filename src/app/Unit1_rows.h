#pragma once
// The three rows of the main window's result grid, and the host through
// which long core operations keep the window alive and drive a gauge.
#include <QString>
#include <vector>

#include "app/Unit1.h"
#include "app/command_guard.h"
#include "app/figure_text.h"
#include "core/host.h"
#include "toolkit/application.h"
#include "toolkit/text.h"

enum RowIndex { RowDat = 0, RowTxt = 1, RowBunker = 2 };

// The commands each row enables once its table holds results of its file
// (read, or merged from another folder).
inline std::vector<Command> EnabledByRead(int row)
{
    if (row == RowDat)
        return {CmdButton7};
    return {CmdButton9, CmdBtnGenResults};
}

// A row of the grid: its file's table (results, figures and state, as the
// store keeps them) and the controls that show it.
struct TForm1::Row {
    int index;
    QString file;
    kalvimo::FileTable& data;
    tk::CheckBox* box;
    tk::Label *countLabel, *bestLabel, *pointsLabel;
    tk::Label *percentMark, *pointsMark; // ranked by percent, by points
    tk::Gauge *percentGauge, *pointsGauge;
    kalvimo::TableId Id() const { return static_cast<kalvimo::TableId>(index); }
};

class WindowHost : public kalvimo::Host {
public:
    explicit WindowHost(tk::Gauge* gauge = nullptr) : gauge_(gauge) {}
    void ProcessMessages() override { tk::Application::ProcessMessages(); }
    void ShowMessage(const std::string& text) override { tk::Application::Boxes().ShowMessage(tk::Q(text)); }
    void SetProgress(int percent) override
    {
        if (gauge_)
            gauge_->SetProgress(percent);
    }

private:
    tk::Gauge* gauge_;
};
