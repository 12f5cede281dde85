#pragma once
// What the side windows (the options and the calculator) take from the main
// window and give back to it. They know the main window only through this;
// the main window creates them and knows them.
#include <QString>

#include "app/look.h"
#include "core/commands/outcome.h"

// The count and points texts of the result grid, as the window shows them.
struct ShownFigureTexts {
    QString DatCount, DatPoints;
    QString TxtCount, TxtPoints;
    QString BunkerCount, BunkerPoints;
};

class MainWindow {
public:
    // Where the main window stands on the screen.
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    virtual QString TitleText() const = 0;
    // The look as it stands: border, X and _, colours, outer size.
    virtual WindowLook Look() const = 0;
    virtual void ApplyLook(const WindowLook& look) = 0;
    virtual ShownFigureTexts ShownFigures() const = 0;
    // After the folders changed: the tooltips name the folders in effect.
    virtual void ShowFolders() = 0;
    // The target field "Mpts" of the upload set.
    virtual QString TargetText() const = 0;
    virtual void SetTargetText(const QString& text) = 0;
    // The run's state beside its tables (the settings values among it).
    virtual kalvimo::RunState& Run() = 0;

protected:
    ~MainWindow() = default;
};
