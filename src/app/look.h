#pragma once
// The look an appearance style gives a window: border, the title buttons X
// and _, window colour, panel colour and outer size. One function applies it
// to any of the three windows.
#include <optional>
#include <vector>

#include "core/settings/styles.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"
#include "toolkit/painted.h"

// Fields left empty are not changed.
struct WindowLook {
    std::optional<tk::BorderStyle> Border;
    std::optional<bool> TitleButtonsShown; // X and _
    std::optional<int32_t> WindowColor;
    std::optional<int32_t> PanelColor;
    std::optional<int> Height; // outer size, border and title bar included
    std::optional<int> Width;
};

// The whole row of a style.
WindowLook LookOf(const kalvimo::StyleRow& row);
// What start-up's style step sets.
WindowLook LookOf(const kalvimo::StyleStep& step);

// The parts of a window that a look sets.
struct LookParts {
    tk::Form* form;
    tk::Button* close;    // X
    tk::Button* minimize; // _
    std::vector<tk::Panel*> panels;
};

// Sets the fields of the look that are given, in this order: border, X, _,
// window colour, the panels in their order, height, width.
void ApplyLook(const LookParts& parts, const WindowLook& look);
