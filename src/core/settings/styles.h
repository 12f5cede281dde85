#pragma once
// The three appearance styles of the main and options windows, and the style
// step that start-up runs on the main window's initial look.
#include <cstdint>
#include <optional>

#include "core/settings/settings_values.h"

namespace kalvimo {

enum class WindowBorder {
    SingleFixed, // single fixed border with title bar
    None,
};

// One row of the styles table. The panel colour goes to the title bar, the thin
// bar above the footer and the footer; the title buttons are X and _.
struct StyleRow {
    WindowBorder Border = WindowBorder::None;
    int32_t WindowColor = 0;
    int32_t PanelColor = 0;
    bool TitleButtonsShown = true;
    int Height = 0; // outer size, border and title bar included
    int Width = 0;
    friend bool operator==(const StyleRow&, const StyleRow&) = default;
};

constexpr int32_t kStandard1Color = 13160660; // red 212, green 208, blue 200

constexpr StyleRow kStyle0Row{WindowBorder::SingleFixed, kStandard1Color, kStandard1Color, false, 308, 433};
constexpr StyleRow kStyle1Row{WindowBorder::None, kDefaultBackgroundColor, kDefaultPanelColor, true, 281, 425};
// The look the main window is created with.
constexpr StyleRow kInitialLook = kStyle1Row;

// The row of style index 0 ("Standard 1"), 1 ("Standard 2") or 2
// ("Selbstdefiniert", which takes the custom colours); no row for any other index.
std::optional<StyleRow> StyleRowFor(int32_t index, int32_t customPanelColor, int32_t customBackgroundColor);

// What start-up's style step sets on the main window, on top of its initial
// look. Set fields are to be applied in declaration order: border, X and _
// shown or hidden, window colour, the three panels, height, width.
struct StyleStep {
    std::optional<WindowBorder> Border;
    std::optional<bool> TitleButtonsShown;
    std::optional<int32_t> WindowColor;
    std::optional<int32_t> PanelColor;
    std::optional<int> Height;
    std::optional<int> Width;
    friend bool operator==(const StyleStep&, const StyleStep&) = default;
};

// Style 0: the whole row of style 0. Style 2: the two custom colours only (the
// rest of its row is the initial look). Style 1 and every other number: nothing.
StyleStep StartupStyleStep(const SettingsValues& values);

} // namespace kalvimo
