#pragma once
// The title bar of the side windows: a panel in the panel colour with the
// bold title, "für Riza v4.3", a disabled "_" and the "X" that closes.
// Dragging the panel moves the window.
#include <QString>

#include "toolkit/controls.h"
#include "toolkit/painted.h"

struct TitleBar {
    tk::Panel* panel;
    tk::Label* title; // its text is set at creation, from the main window
    tk::Label* subtitle;
    tk::Button* minimize;
    tk::Button* close;
};

TitleBar CreateSideTitleBar(QWidget* form, const QString& panelCaption);
