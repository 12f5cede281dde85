#pragma once
// The three rows of the main window's result grid, and the host through
// which long core operations keep the window alive and drive a gauge.
#include <QString>

#include "app/Unit1.h"
#include "app/command_guard.h"
#include "app/figure_text.h"
#include "core/host.h"
#include "toolkit/application.h"
#include "toolkit/text.h"

enum RowIndex { RowDat = 0, RowTxt = 1, RowBunker = 2 };

struct TForm1::Row {
    int index;
    QString file;
    tk::CheckBox* box;
    kalvimo::ResultTable* table;
    int32_t* count;
    double* best;
    int32_t* points;
    tk::Label* countLabel;
    tk::Label* bestLabel;
    tk::Label* pointsLabel;
    tk::Label* percentMark;
    tk::Label* pointsMark;
    tk::Gauge* percentGauge;
    tk::Gauge* pointsGauge;
    int percentCode;
    int pointsCode;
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
