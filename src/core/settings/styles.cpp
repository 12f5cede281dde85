#include "core/settings/styles.h"

namespace kalvimo {

std::optional<StyleRow> StyleRowFor(int32_t index, int32_t customPanelColor, int32_t customBackgroundColor)
{
    switch (index) {
    case 0: return kStyle0Row;
    case 1: return kStyle1Row;
    case 2: {
        StyleRow row = kStyle1Row;
        row.WindowColor = customBackgroundColor;
        row.PanelColor = customPanelColor;
        return row;
    }
    default: return std::nullopt;
    }
}

StyleStep StartupStyleStep(const SettingsValues& values)
{
    StyleStep step;
    switch (values.StyleIndex) {
    case 0:
        step.Border = kStyle0Row.Border;
        step.TitleButtonsShown = kStyle0Row.TitleButtonsShown;
        step.WindowColor = kStyle0Row.WindowColor;
        step.PanelColor = kStyle0Row.PanelColor;
        step.Height = kStyle0Row.Height;
        step.Width = kStyle0Row.Width;
        break;
    case 2:
        step.WindowColor = values.BackgroundColor;
        step.PanelColor = values.PanelColor;
        break;
    default: break;
    }
    return step;
}

} // namespace kalvimo
